/*
 * Decodes a PCI function's BARs, expansion ROM and bridge windows from a ConfigSpace. It only
 * reads registers and takes every size from the parsed resource lines. decodeRegions picks the BAR
 * count from the header type, decodes each BAR, joins a 64-bit BAR with the register after it,
 * skips that register, and then appends the ROM. decodeBridge reads the bus numbers and rebuilds
 * the three window ranges from their split base, limit and upper registers.
 */
#include "pci/bars.hpp"

#include <cstddef>

namespace {

constexpr size_t kFirstBar = 0x10;
constexpr uint8_t kBridgeHeader = 1;
constexpr uint8_t kCardBusHeader = 2;

std::optional<uint64_t> sizeOf(const std::optional<std::vector<SysfsResource>>& resources,
                               size_t line) {
  // The resource line's index is the BAR's number, with 6 for the ROM; a missing file or a short
  // list leaves the size unknown.
  if (!resources || line >= resources->size()) {
    return std::nullopt;
  }
  return (*resources)[line].size();
}

Region decodeBar(const ConfigSpace& space, int bar, int bars) {
  const uint32_t low = space.u32(kFirstBar + 4 * static_cast<size_t>(bar));
  // Bit 0 set marks an I/O BAR, whose low two bits are flags: 0xE001 gives address 0xE000.
  if ((low & 1) != 0) {
    return {Region::Kind::Io, bar, low & ~3U};
  }
  // A memory BAR's low four bits are flags: 0xF0000008 gives address 0xF0000000, prefetchable.
  Region region{Region::Kind::Memory, bar, low & ~0xFULL};
  // Bits 2:1 give the type: 1 is the below-1 MiB kind and 2 is 64-bit.
  const unsigned type = low >> 1 & 3;
  region.prefetchable = (low >> 3 & 1) != 0;
  region.below1MiB = type == 1;
  region.wide = type == 2;
  // The upper half is read only when a next BAR exists in this header; in the last slot the region
  // keeps its low 32 bits and upperMissing is set.
  if (region.wide && bar + 1 < bars) {
    region.address |= static_cast<uint64_t>(space.u32(kFirstBar + 4 * static_cast<size_t>(bar) + 4))
                      << 32;
  }
  region.upperMissing = region.wide && bar + 1 >= bars;
  return region;
}

}  // namespace

std::vector<Region> decodeRegions(const ConfigSpace& space,
                                  const std::optional<std::vector<SysfsResource>>& resources) {
  // Bit 7 of the header type is the multi-function flag, so it is masked off before the type is
  // compared.
  const uint8_t type = space.u8(0x0E) & 0x7F;
  if (type == kCardBusHeader) {
    return {};
  }
  const int bars = type == kBridgeHeader ? 2 : 6;
  std::vector<Region> regions;
  for (int bar = 0; bar < bars; ++bar) {
    Region region = decodeBar(space, bar, bars);
    region.size = sizeOf(resources, static_cast<size_t>(bar));
    // Only a raw register of 0 with no size counts as empty, so a BAR whose register holds only
    // flag bits is still listed.
    const bool empty = space.u32(kFirstBar + 4 * static_cast<size_t>(bar)) == 0 && !region.size;
    if (!empty) {
      regions.push_back(region);
    }
    // Together with the loop's ++bar, this skips the upper half: a 64-bit BAR 0 is followed by BAR
    // 2.
    bar += region.wide ? 1 : 0;
  }
  constexpr size_t kRomLine = 6;
  // The ROM register sits at 0x30 in a type 0 header and at 0x38 in a type 1 header. The address
  // keeps bits 31:11 and bit 0 enables the ROM: 0xC0000001 gives 0xC0000000, enabled.
  const uint32_t rom = space.u32(type == kBridgeHeader ? 0x38 : 0x30);
  const auto romSize = sizeOf(resources, kRomLine);
  if (rom != 0 || romSize) {
    Region region{Region::Kind::Rom, -1, rom & ~0x7FFULL};
    region.enabled = (rom & 1) != 0;
    region.size = romSize;
    regions.push_back(region);
  }
  return regions;
}

Bridge decodeBridge(const ConfigSpace& space) {
  // The primary, secondary and subordinate bus numbers are read from 0x18, 0x19 and 0x1A.
  Bridge bridge{space.u8(0x18), space.u8(0x19), space.u8(0x1A), {}};
  // I/O: bits 15:12 in the base and limit registers, bits 31:16 in the upper registers when
  // the low nibble says 32-bit; the limit's low 12 bits are all ones.
  const uint8_t ioBase = space.u8(0x1C);
  const uint8_t ioLimit = space.u8(0x1D);
  const bool io32 = (ioBase & 0xF) == 1;
  const uint64_t ioUpperBase = io32 ? static_cast<uint64_t>(space.u16(0x30)) << 16 : 0;
  const uint64_t ioUpperLimit = io32 ? static_cast<uint64_t>(space.u16(0x32)) << 16 : 0;
  // A base register of 0x20 and a limit register of 0x30, both 16-bit, give 0x2000 to 0x3FFF. A
  // base above the limit makes open() false.
  bridge.windows.push_back({Window::Kind::Io, ioUpperBase | (ioBase & 0xF0ULL) << 8,
                            ioUpperLimit | (ioLimit & 0xF0ULL) << 8 | 0xFFF, io32});
  // Memory: bits 31:20 in the registers' top 12 bits; the limit's low 20 bits are all ones.
  bridge.windows.push_back({Window::Kind::Memory, (space.u16(0x20) & 0xFFF0ULL) << 16,
                            (space.u16(0x22) & 0xFFF0ULL) << 16 | 0xFFFFF, false});
  const uint16_t prefetchBase = space.u16(0x24);
  // A low nibble of 1 marks 64-bit prefetchable addressing; only then are the upper registers at
  // 0x28 and 0x2C read.
  const bool prefetch64 = (prefetchBase & 0xF) == 1;
  const uint64_t upperBase = prefetch64 ? static_cast<uint64_t>(space.u32(0x28)) << 32 : 0;
  const uint64_t upperLimit = prefetch64 ? static_cast<uint64_t>(space.u32(0x2C)) << 32 : 0;
  // A base of 0xC001 and a limit of 0xC0F1, with zero upper halves, give 0xC0000000 to 0xC0FFFFFF.
  bridge.windows.push_back(
      {Window::Kind::Prefetchable, upperBase | (prefetchBase & 0xFFF0ULL) << 16,
       upperLimit | (space.u16(0x26) & 0xFFF0ULL) << 16 | 0xFFFFF, prefetch64});
  return bridge;
}
