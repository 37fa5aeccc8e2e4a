#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A synthetic configuration space, little-endian, for the decoders' tests: 4096 zero bytes
// (or `size`), written field by field.
class ConfigBytes {
 public:
  explicit ConfigBytes(size_t size = 4096) : bytes(size) {}

  ConfigBytes& set8(size_t offset, uint8_t value);
  ConfigBytes& set16(size_t offset, uint16_t value);
  ConfigBytes& set32(size_t offset, uint32_t value);
  // A header: vendor and device IDs, class code (class, subclass, interface) and header type.
  ConfigBytes& header(uint16_t vendor, uint16_t device, uint32_t classCode, uint8_t type = 0);
  // A standard capability at `offset` (Status bit 4 and the pointer at 0x34 are set when
  // `first`), and an extended one.
  ConfigBytes& capability(size_t offset, uint8_t id, uint8_t next, bool first = false);
  ConfigBytes& extended(size_t offset, uint16_t id, uint16_t next, uint8_t version = 1);

  std::vector<uint8_t> bytes;
};
