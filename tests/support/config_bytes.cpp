/*
 * Builds a little-endian configuration space byte by byte. Each setter returns the object so calls
 * chain, and wider values go low byte first through the narrower setters. Every write goes through
 * bytes.at, so an offset past the end throws std::out_of_range.
 */
#include "support/config_bytes.hpp"

ConfigBytes& ConfigBytes::set8(size_t offset, uint8_t value) {
  bytes.at(offset) = value;
  return *this;
}

ConfigBytes& ConfigBytes::set16(size_t offset, uint16_t value) {
  set8(offset, static_cast<uint8_t>(value));
  return set8(offset + 1, static_cast<uint8_t>(value >> 8));
}

ConfigBytes& ConfigBytes::set32(size_t offset, uint32_t value) {
  set16(offset, static_cast<uint16_t>(value));
  return set16(offset + 2, static_cast<uint16_t>(value >> 16));
}

ConfigBytes& ConfigBytes::header(uint16_t vendor, uint16_t device, uint32_t classCode,
                                 uint8_t type) {
  set16(0x00, vendor).set16(0x02, device);
  // The 24-bit class code is stored from 0x09 up, with its low byte at 0x09.
  set8(0x09, static_cast<uint8_t>(classCode)).set8(0x0A, static_cast<uint8_t>(classCode >> 8));
  set8(0x0B, static_cast<uint8_t>(classCode >> 16));
  return set8(0x0E, type);
}

ConfigBytes& ConfigBytes::capability(size_t offset, uint8_t id, uint8_t next, bool first) {
  if (first) {
    set16(0x06, static_cast<uint16_t>(bytes.at(0x06) | 0x10));
    set8(0x34, static_cast<uint8_t>(offset));
  }
  return set8(offset, id).set8(offset + 1, next);
}

ConfigBytes& ConfigBytes::extended(size_t offset, uint16_t id, uint16_t next, uint8_t version) {
  // The id goes in bits 0-15, the version in 16-19 and next in 20-31: id 1, version 1 and next
  // 0x100 give 0x10010001.
  return set32(offset,
               static_cast<uint32_t>(next) << 20 | static_cast<uint32_t>(version) << 16 | id);
}
