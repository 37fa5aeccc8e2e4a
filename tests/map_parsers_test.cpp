/*
 * Tests the parsers that turn kernel text into MemoryRegion lists, and the STRICT_DEVMEM reader.
 * parseIomem keeps regions in file order, with a depth from the indentation and a parent that is
 * the index of the enclosing region, or -1 at the top. It also sets an allZero flag.
 * parseFirmwareMemmap takes start, end and type strings and returns regions ordered by start.
 * strictDevmemIn reads a kernel configuration and returns Enforced, NotEnforced or Unknown.
 * `describe` flattens each region into one string, so that whole lists compare with one EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/firmware_memmap.hpp"
#include "map/iomem.hpp"
#include "map/kernel_config.hpp"

namespace {

// A region as "start-end name depth parent", hexadecimal, to compare whole lists at once.
std::string describe(const MemoryRegion& r) {
  // snprintf truncates rather than overflows if a description is longer than the buffer.
  char text[160];
  std::snprintf(text, sizeof text, "%llx-%llx %s %d %d", static_cast<unsigned long long>(r.start),
                static_cast<unsigned long long>(r.end), r.name.c_str(), r.depth, r.parent);
  return text;
}

std::vector<std::string> describe(const std::vector<MemoryRegion>& regions) {
  std::vector<std::string> lines;
  for (const auto& r : regions) {
    lines.push_back(describe(r));
  }
  return lines;
}

// Depth is the indentation divided by two. For example, "AMZNC10C:00" has depth 1 and parent 2,
// the index of the Reserved region at 9fc00. Addresses parse up to the full 64 bits,
// ffffffffffffffff.
TEST(ParseIomem, NestsByTwoSpacesPerLevelWithSixtyFourBitRanges) {
  const char* text =
      "00000000-00000fff : Reserved\n"
      "00001000-0009fbff : System RAM\n"
      "0009fc00-000fffff : Reserved\n"
      "  000de000-000defff : AMZNC10C:00\n"
      "  000f0000-000fffff : System ROM\n"
      "00100000-bfffffff : System RAM\n"
      "  01000000-0232d87f : Kernel code\n"
      "eec00000-febfffff : Reserved\n"
      "  eec00000-eecfffff : PCI ECAM 0000 [bus 00-00]\n"
      "    eec00000-eecfffff : PCI Bus 0000:00\n"
      "100000000-63fffffff : System RAM\n"
      "4000000000-7fffffffff : PCI Bus 0000:00\n"
      "  4000000000-400007ffff : 0000:00:01.0\n"
      "    4000000000-400007ffff : virtio-pci-modern\n"
      "ffffffffffff0000-ffffffffffffffff : top\n";
  const IomemMap map = parseIomem(text);
  EXPECT_FALSE(map.allZero);
  EXPECT_EQ(describe(map.regions), (std::vector<std::string>{
                                       "0-fff Reserved 0 -1",
                                       "1000-9fbff System RAM 0 -1",
                                       "9fc00-fffff Reserved 0 -1",
                                       "de000-defff AMZNC10C:00 1 2",
                                       "f0000-fffff System ROM 1 2",
                                       "100000-bfffffff System RAM 0 -1",
                                       "1000000-232d87f Kernel code 1 5",
                                       "eec00000-febfffff Reserved 0 -1",
                                       "eec00000-eecfffff PCI ECAM 0000 [bus 00-00] 1 7",
                                       "eec00000-eecfffff PCI Bus 0000:00 2 8",
                                       "100000000-63fffffff System RAM 0 -1",
                                       "4000000000-7fffffffff PCI Bus 0000:00 0 -1",
                                       "4000000000-400007ffff 0000:00:01.0 1 11",
                                       "4000000000-400007ffff virtio-pci-modern 2 12",
                                       "ffffffffffff0000-ffffffffffffffff top 0 -1",
                                   }));
}

// Unparsable lines are dropped and parsing goes on. A name may follow ":" without a space, but a
// line with no ":" is refused. Indentation is capped at one level below the line kept before it,
// and rounded down: three spaces give depth 1. Each control or non-ASCII byte in a name becomes
// one '?', and a trailing space and carriage return are removed.
TEST(ParseIomem, SkipsJunkAndKeepsTheTreeWhole) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> regions;
  } cases[] = {
      {"not region lines",
       "\n   \nhello\n0000-zzzz : x\n-00ff : x\n0000- : x\n0000-00ff\n0000 00ff : x\n"
       "0000-00ff :x\n",
       {"0-ff x 0 -1"}},
      {"a range that ends below its start",
       "00002000-00000fff : backwards\n0-f : kept\n",
       {"0-f kept 0 -1"}},
      {"seventeen digits", "00000000000000000-1 : long\n1-2 : kept\n", {"1-2 kept 0 -1"}},
      {"a skipped parent leaves its child on the level below",
       "0-ff : top\n  zz-10 : junk\n  10-1f : child\n",
       {"0-ff top 0 -1", "10-1f child 1 0"}},
      {"deeper than one level below the line before: its child",
       "0-ff : top\n          10-1f : deep\n            10-11 : deeper\n",
       {"0-ff top 0 -1", "10-1f deep 1 0", "10-11 deeper 2 1"}},
      {"indented first line", "    0-ff : first\n", {"0-ff first 0 -1"}},
      {"an odd indentation rounds down",
       "0-ff : a\n   10-1f : b\n",
       {"0-ff a 0 -1", "10-1f b 1 0"}},
      {"carriage returns, control and non-ASCII bytes in a name",
       "0-ff : a\x1b[2Jb\xc3\xa9 \r\n",
       {"0-ff a?[2Jb?? 0 -1"}},
      {"an empty name", "0-ff : \n", {"0-ff  0 -1"}},
      {"no final newline", "0-ff : last", {"0-ff last 0 -1"}},
      {"upper-case digits", "ABCDEF00-ABCDEFFF : x\n", {"abcdef00-abcdefff x 0 -1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(parseIomem(c.text).regions), c.regions) << c.name;
  }
}

// allZero needs at least one region, with every start and end zero. Empty text or text that is
// only junk gives false.
TEST(ParseIomem, AllZeroAddressesMeanTheKernelHidThem) {
  const struct {
    const char* text;
    bool allZero;
  } cases[] = {
      {"00000000-00000000 : Reserved\n00000000-00000000 : System RAM\n"
       "  00000000-00000000 : Kernel code\n",
       true},
      {"00000000-00000000 : Reserved\n00001000-0009fbff : System RAM\n", false},
      {"00000000-00000fff : Reserved\n", false},
      {"", false},
      {"junk only\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseIomem(c.text).allZero, c.allZero) << c.text;
  }
}

// In the 200-line chain, depth stops growing at kIomemMaxDepth. Every later line becomes a sibling
// under the region at index kIomemMaxDepth - 1, so the tree stays connected. The huge input gives
// 1 + 2 * kIomemMaxRegions lines, but only kIomemMaxRegions are kept, and the long name is cut to
// 80 characters.
TEST(ParseIomem, HostileSizesStayBounded) {
  // Absurd nesting: each line one level deeper than the last.
  std::string deep;
  for (int level = 0; level < 200; ++level) {
    deep += std::string(2 * static_cast<size_t>(level), ' ') + "0-ff : n\n";
  }
  const IomemMap nested = parseIomem(deep);
  ASSERT_EQ(nested.regions.size(), 200u);
  EXPECT_EQ(nested.regions[kIomemMaxDepth].depth, kIomemMaxDepth);
  EXPECT_EQ(nested.regions.back().depth, kIomemMaxDepth);
  EXPECT_EQ(nested.regions.back().parent, kIomemMaxDepth - 1);  // kept in the tree

  // A huge file: more lines than the map keeps, and a line longer than any name.
  std::string huge = "0-ff : " + std::string(100000, 'x') + "\n";
  for (size_t i = 0; i < 2 * kIomemMaxRegions; ++i) {
    huge += "  100-1ff : child\n";
  }
  const IomemMap bounded = parseIomem(huge);
  EXPECT_EQ(bounded.regions.size(), kIomemMaxRegions);
  EXPECT_EQ(bounded.regions[0].name, std::string(80, 'x'));
}

// Entries are given as raw strings, some with trailing newlines. A name is trimmed of spaces and
// cut at its first line break, so "  Reserved \r\nsecond line" becomes "Reserved". A name of only
// a control byte becomes "?". Entries that are bad, empty, backwards or have more than 16 digits
// are dropped. The survivors are ordered by start: the 0-0 entry, given last, comes first.
TEST(ParseFirmwareMemmap, TakesWellFormedEntriesInAddressOrder) {
  const std::vector<FirmwareMemmapEntry> entries{
      {"0x100000\n", "0xbfffffff\n", "System RAM\n"},
      {"0x0\n", "0x9fbff\n", "System RAM\n"},
      {"0x9fc00\n", "0xfffff\n", "Reserved\n"},
      {"0x100000000\n", "0x63fffffff\n", "System RAM\n"},
      {"0xfeffc000", "0xfeffffff", "  Reserved \r\nsecond line"},
      {"0x2000\n", "0x1000\n", "backwards\n"},
      {"0xzz\n", "0x1000\n", "bad start\n"},
      {"", "0x1000\n", "no start\n"},
      {"0x0\n", "0x10000000000000000\n", "seventeen digits\n"},
      {"0x0\n", "0x0\n", "\x07\n"},
  };
  EXPECT_EQ(describe(parseFirmwareMemmap(entries)), (std::vector<std::string>{
                                                        "0-0 ? 0 -1",
                                                        "0-9fbff System RAM 0 -1",
                                                        "9fc00-fffff Reserved 0 -1",
                                                        "100000-bfffffff System RAM 0 -1",
                                                        "feffc000-feffffff Reserved 0 -1",
                                                        "100000000-63fffffff System RAM 0 -1",
                                                    }));
}

// Only the exact option counts, after trimming spaces and a carriage return. "=y" means Enforced,
// while "=n" or the "is not set" comment means NotEnforced. "=m", a commented assignment, or a
// longer name that contains the option leave the result Unknown. When the option is mentioned more
// than once, the last mention wins.
TEST(StrictDevmemIn, ReadsTheOptionFromAKernelConfiguration) {
  const struct {
    const char* config;
    StrictDevmem said;
  } cases[] = {
      {"CONFIG_DEVMEM=y\nCONFIG_STRICT_DEVMEM=y\nCONFIG_IO_STRICT_DEVMEM=y\n",
       StrictDevmem::Enforced},
      {"# CONFIG_STRICT_DEVMEM is not set\nCONFIG_IO_STRICT_DEVMEM=y\n", StrictDevmem::NotEnforced},
      {"CONFIG_STRICT_DEVMEM=n\n", StrictDevmem::NotEnforced},
      {"CONFIG_STRICT_DEVMEM=y\r\n", StrictDevmem::Enforced},
      {"  CONFIG_STRICT_DEVMEM=y  ", StrictDevmem::Enforced},
      // Only the option itself counts, not one whose name holds it.
      {"CONFIG_IO_STRICT_DEVMEM=y\nCONFIG_NET_DEVMEM=y\nCONFIG_DEVMEM=y\n", StrictDevmem::Unknown},
      {"# CONFIG_IO_STRICT_DEVMEM is not set\n", StrictDevmem::Unknown},
      {"CONFIG_STRICT_DEVMEMX=y\n", StrictDevmem::Unknown},
      {"CONFIG_STRICT_DEVMEM=m\n", StrictDevmem::Unknown},
      {"# CONFIG_STRICT_DEVMEM=y\n", StrictDevmem::Unknown},
      {"", StrictDevmem::Unknown},
      // The last mention counts.
      {"CONFIG_STRICT_DEVMEM=y\n# CONFIG_STRICT_DEVMEM is not set\n", StrictDevmem::NotEnforced},
      {"# CONFIG_STRICT_DEVMEM is not set\nCONFIG_STRICT_DEVMEM=y", StrictDevmem::Enforced},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strictDevmemIn(c.config), c.said) << c.config;
  }
}

}  // namespace
