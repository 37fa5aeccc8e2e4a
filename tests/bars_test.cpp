/*
 * Tests PCI region decoding against hand-built configuration bytes. parseSysfsResources runs on
 * text in the kernel's resource file layout, and decodeRegions runs on BAR and ROM registers, with
 * and without those parsed lines. decodeBridge runs on a bridge header's bus numbers and windows.
 * ConfigBytes builds each space, and the region test compares every Region field the decoder sets.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pci/bars.hpp"
#include "pci/config_space.hpp"
#include "pci/sysfs_resources.hpp"
#include "support/config_bytes.hpp"

namespace {

// One line of a `resource` file, as the kernel writes it.
std::string resourceLine(uint64_t start, uint64_t end, uint64_t flags) {
  // The 64-byte buffer holds three numbers of "0x" plus 16 digits, two spaces and the newline (57
  // characters), and the terminator.
  char line[64];
  std::snprintf(line, sizeof line, "0x%016llx 0x%016llx 0x%016llx\n",
                static_cast<unsigned long long>(start), static_cast<unsigned long long>(end),
                static_cast<unsigned long long>(flags));
  return line;
}

TEST(SysfsResources, ReadsEachLineInPlaceAndSizesOnlyUsedOnes) {
  // Each line stays one entry, readable or not, so indices follow the file. A size is end minus
  // start plus one, so 0xFEB0FFFF - 0xFEB00000 + 1 = 0x10000 and 0xC01F - 0xC000 + 1 = 32. The
  // all-zero line, the bad lines and the full 64-bit range get none.
  const std::string text = resourceLine(0xFEB00000, 0xFEB0FFFF, 0x40200) +  // 64 KiB
                           resourceLine(0, 0, 0) +                          // unused
                           "garbage\n" +                                    // unreadable
                           resourceLine(0xC000, 0xC01F, 0x40101) +          // 32 bytes of I/O
                           resourceLine(0x10, 0xF, 0x200) +                 // end below start
                           "0x0 0x0\n" +                                    // two numbers
                           "0x00000000000000000 0x1 0x1\n" +                // 17 digits
                           resourceLine(0, UINT64_MAX, 0x200);              // no size fits
  const std::vector<SysfsResource> lines = parseSysfsResources(text);
  const std::optional<uint64_t> sizes[] = {0x10000,      std::nullopt, std::nullopt, 32,
                                           std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  ASSERT_EQ(lines.size(), std::size(sizes));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), sizes[i]) << "line " << i;
  }
  // Lines past the 64th are never read, however long the text.
  EXPECT_EQ(parseSysfsResources(std::string(100, '\n')).size(), 64U);  // a bounded file
}

struct RegionCase {
  const char* what;
  std::vector<std::pair<size_t, uint32_t>> registers;  // offset, value
  uint8_t headerType;
  std::optional<std::string> resources;
  std::vector<Region> expected;
};

Region memory(int bar, uint64_t address, std::optional<uint64_t> size) {
  Region region{Region::Kind::Memory, bar, address};
  region.size = size;
  return region;
}

TEST(Regions, DecodesBarsAndTheRomWithTheKernelsSizes) {
  // BAR0 0xF000000C with BAR1 0x4 as its upper half: masking the low bits gives 0xF0000000, and
  // 0x4 above bit 32 makes 0x4F0000000. The low nibble 0xC marks a 64-bit prefetchable memory BAR
  // in the PCI layout.
  Region wide = memory(0, 0x00000004F0000000, 0x10000000);
  wide.wide = true;
  wide.prefetchable = true;
  Region io{Region::Kind::Io, 2, 0xC000};
  io.size = 32;
  Region rom{Region::Kind::Rom, -1, 0xFEB80000};
  rom.enabled = false;
  rom.size = 0x40000;
  // BAR5 at 0x24 asks for 64 bits but has no BAR after it for the upper half, so upperMissing is
  // set and the address stays 0xE0000000.
  Region last = memory(5, 0xE0000000, std::nullopt);
  last.wide = true;
  last.upperMissing = true;
  Region old = memory(1, 0xD0000, std::nullopt);
  old.below1MiB = true;
  Region bridgeRom{Region::Kind::Rom, -1, 0xFE000000};
  const std::string wideResources =
      resourceLine(0x4F0000000, 0x4FFFFFFFF, 0x14220c) + resourceLine(0, 0, 0) +
      resourceLine(0xC000, 0xC01F, 0x40101) + resourceLine(0, 0, 0) + resourceLine(0, 0, 0) +
      resourceLine(0, 0, 0) + resourceLine(0xFEB80000, 0xFEBBFFFF, 0x46200);
  // Regions come back in BAR order, then the ROM: the third case writes BAR5 before BAR1 and
  // expects BAR1 first.
  const RegionCase cases[] = {
      {"a 64-bit prefetchable BAR, an I/O BAR and a disabled ROM, sized by sysfs",
       {{0x10, 0xF000000C}, {0x14, 0x4}, {0x18, 0xC001}, {0x30, 0xFEB80000}},
       0,
       wideResources,
       {wide, io, rom}},
      {"the same without a resource file: every size unknown",
       {{0x10, 0xF000000C}, {0x14, 0x4}, {0x18, 0xC001}},
       0,
       std::nullopt,
       {[&] {
          Region r = wide;
          r.size = std::nullopt;
          return r;
        }(),
        [&] {
          Region r = io;
          r.size = std::nullopt;
          return r;
        }()}},
      {"a 64-bit BAR in the last slot and an old below-1-MiB BAR",
       {{0x24, 0xE0000004}, {0x14, 0xD0002}},
       0,
       std::nullopt,
       {old, last}},
      {"a bridge has two BARs; its ROM register is at 0x38",
       {{0x10, 0xFE100000}, {0x18, 0x00010100}, {0x38, 0xFE000001}},
       1,
       std::nullopt,
       {memory(0, 0xFE100000, std::nullopt),
        [&] {
          // 0xFE000001 has bit 0 set, so enabled stays as constructed, unlike the first case's
          // disabled ROM. In a bridge, 0x18 holds bus numbers, not a BAR.
          Region r = bridgeRom;
          return r;
        }()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigBytes bytes;
    // 0x0E is the header type: 0 gives six BARs and the ROM at 0x30, and 1 gives two BARs and the
    // ROM at 0x38.
    bytes.set8(0x0E, c.headerType);
    for (const auto& [offset, value] : c.registers) {
      bytes.set32(offset, value);
    }
    std::optional<std::vector<SysfsResource>> parsed;
    if (c.resources) {
      parsed = parseSysfsResources(*c.resources);
    }
    const std::vector<Region> regions = decodeRegions(ConfigSpace(bytes.bytes), parsed);
    ASSERT_EQ(regions.size(), c.expected.size());
    for (size_t i = 0; i < regions.size(); ++i) {
      const Region& got = regions[i];
      const Region& want = c.expected[i];
      EXPECT_EQ(got.kind, want.kind) << i;
      EXPECT_EQ(got.bar, want.bar) << i;
      EXPECT_EQ(got.address, want.address) << i;
      EXPECT_EQ(got.wide, want.wide) << i;
      EXPECT_EQ(got.upperMissing, want.upperMissing) << i;
      EXPECT_EQ(got.prefetchable, want.prefetchable) << i;
      EXPECT_EQ(got.below1MiB, want.below1MiB) << i;
      EXPECT_EQ(got.enabled, want.enabled) << i;
      EXPECT_EQ(got.size, want.size) << i;
    }
  }
}

TEST(Bridge, DecodesBusesAndWindows) {
  ConfigBytes bytes;
  bytes.set8(0x0E, 1).set8(0x18, 0x00).set8(0x19, 0x03).set8(0x1A, 0x05);
  // I/O base 0x11 and limit 0x21 each have the upper half 0x0001, and low nibble 1 marks 32-bit
  // I/O. The base is 0x10000 + 0x1000 = 0x11000, and the limit is 0x10000 + 0x2000 + 0xFFF =
  // 0x12FFF.
  bytes.set8(0x1C, 0x11).set8(0x1D, 0x21).set16(0x30, 0x0001).set16(0x32, 0x0001);  // 32-bit I/O
  // The high 12 bits of each register become address bits 20 and up, and the limit gains 0xFFFFF:
  // 0xFE10 gives 0xFE1FFFFF.
  bytes.set16(0x20, 0xFE00).set16(0x22, 0xFE10);                                    // 2 MiB
  // The prefetchable base is 0x4 << 32 plus 0xFFF00000 = 0x4FFF00000, and the limit is 0x3 << 32
  // plus 0xFFFFF = 0x3000FFFFF. Since the base lies above the limit, the window reads as closed.
  bytes.set16(0x24, 0xFFF1).set16(0x26, 0x0001).set32(0x28, 0x4).set32(0x2C, 0x3);  // closed
  const Bridge bridge = decodeBridge(ConfigSpace(bytes.bytes));
  EXPECT_EQ(bridge.primaryBus, 0x00);
  EXPECT_EQ(bridge.secondaryBus, 0x03);
  EXPECT_EQ(bridge.subordinateBus, 0x05);
  ASSERT_EQ(bridge.windows.size(), 3U);
  const struct {
    Window::Kind kind;
    uint64_t base;
    uint64_t limit;
    bool wide;
    bool open;
  } expected[] = {
      {Window::Kind::Io, 0x11000, 0x12FFF, true, true},
      {Window::Kind::Memory, 0xFE000000, 0xFE1FFFFF, false, true},
      {Window::Kind::Prefetchable, 0x4FFF00000, 0x3000FFFFF, true, false},
  };
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bridge.windows[i].kind, expected[i].kind) << i;
    EXPECT_EQ(bridge.windows[i].base, expected[i].base) << i;
    EXPECT_EQ(bridge.windows[i].limit, expected[i].limit) << i;
    EXPECT_EQ(bridge.windows[i].wide, expected[i].wide) << i;
    EXPECT_EQ(bridge.windows[i].open(), expected[i].open) << i;
  }
}

}  // namespace
