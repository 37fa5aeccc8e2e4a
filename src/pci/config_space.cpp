/*
 * Reads little-endian fields from a borrowed byte range; a field straddling the end mixes real
 * bytes with 0xFF.
 */
#include "pci/config_space.hpp"

ConfigSpace::ConfigSpace(const uint8_t* bytes, size_t size) : mBytes(bytes), mSize(size) {}

ConfigSpace::ConfigSpace(const std::vector<uint8_t>& bytes)
    : mBytes(bytes.data()), mSize(bytes.size()) {}

bool ConfigSpace::holds(size_t offset, size_t length) const {
  // Subtracting, not adding, keeps offset + length from overflowing.
  return offset <= mSize && length <= mSize - offset;
}

uint8_t ConfigSpace::u8(size_t offset) const { return offset < mSize ? mBytes[offset] : 0xFF; }

uint16_t ConfigSpace::u16(size_t offset) const {
  return static_cast<uint16_t>(u8(offset) | (u8(offset + 1) << 8));
}

uint32_t ConfigSpace::u32(size_t offset) const {
  return u16(offset) | (static_cast<uint32_t>(u16(offset + 2)) << 16);
}
