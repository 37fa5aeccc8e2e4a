#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A function's configuration space as read, little-endian, for the decoders to look at. It
// does not own the bytes. A byte past the end reads as 0xFF, as a function that does not
// answer; decoders check `holds` before they take a structure's fields.
class ConfigSpace {
 public:
  ConfigSpace(const uint8_t* bytes, size_t size);
  explicit ConfigSpace(const std::vector<uint8_t>& bytes);

  size_t size() const { return mSize; }
  bool holds(size_t offset, size_t length) const;
  uint8_t u8(size_t offset) const;
  uint16_t u16(size_t offset) const;
  uint32_t u32(size_t offset) const;

 private:
  const uint8_t* mBytes;
  size_t mSize;
};
