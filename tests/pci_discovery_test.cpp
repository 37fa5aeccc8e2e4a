/*
 * Tests PCI discovery from a sysfs-style device folder tree. It also tests reading and checking an
 * ACPI MCFG table image, placing ECAM config-space windows, and formatting bus:device:function
 * text. TempDir gives each test a throwaway folder that the readers are pointed at. The operator==
 * and PrintTo overloads let gtest compare lists of PciDeviceEntry and print them on failure.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "utils/pci_discovery.hpp"

namespace fs = std::filesystem;

// Found by argument-dependent lookup, so beside the type, in the global namespace.
inline bool operator==(const PciDeviceEntry& a, const PciDeviceEntry& b) {
  // Equal when bus, device, function, vendor and device identifiers all match.
  return a.bus == b.bus && a.device == b.device && a.function == b.function &&
         a.vendorId == b.vendorId && a.deviceId == b.deviceId;
}

// gtest calls PrintTo to print a value in a failed expectation.
inline void PrintTo(const PciDeviceEntry& e, std::ostream* os) {
  *os << pciDeviceText(e) << " " << std::hex << e.vendorId << ":" << e.deviceId;
}

namespace {

// Throwaway folder from mkdtemp, removed with all its contents when the object goes.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/memquill-test-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() { fs::remove_all(path); }
  void write(const std::string& relative, const std::string& content) const {
    fs::create_directories((path / relative).parent_path());
    std::ofstream(path / relative, std::ios::binary) << content;
  }
  fs::path path;
};

// Folders are named domain:bus:device.function; the expected list is sorted by bus, then device,
// then function.
TEST(GetPciDeviceList, ListsReadableFunctionsInBusDeviceFunctionOrder) {
  TempDir tree;
  // Created out of order, with sysfs's lower-case names.
  tree.write("0000:ff:1f.7/vendor", "0x8086\n");
  tree.write("0000:ff:1f.7/device", "0x0d57\n");
  tree.write("0000:1a:0b.2/vendor", "0xABCD\n");
  tree.write("0000:1a:0b.2/device", "0x0123\n");
  tree.write("0000:00:1f.3/vendor", "0x1af4\n");
  tree.write("0000:00:1f.3/device", "0x1045\n");
  // Accepted forms: "8086" without 0x, and "  0x1234zz", read as 0x1234 despite leading spaces and
  // trailing letters.
  tree.write("0000:00:00.0/vendor", "8086");
  tree.write("0000:00:00.0/device", "  0x1234zz");
  // Skipped: no device file, an empty identifier, a non-hexadecimal one, an upper-case name.
  tree.write("0000:00:02.0/vendor", "0x1af4\n");
  tree.write("0000:00:03.0/vendor", "");
  tree.write("0000:00:03.0/device", "0x1041\n");
  tree.write("0000:00:04.0/vendor", "0x1af4\n");
  tree.write("0000:00:04.0/device", "zz\n");
  // "0A" is upper case; sysfs writes lower case, and this folder is left out.
  tree.write("0000:00:0A.0/vendor", "0x1af4\n");
  tree.write("0000:00:0A.0/device", "0x1041\n");

  // Pre-filled with a junk entry to show the call replaces the list rather than appending.
  std::vector<PciDeviceEntry> list{{9, 9, 9, 9, 9}};
  getPciDeviceList(list, tree.path.c_str());

  const std::vector<PciDeviceEntry> expected{
      {0x00, 0x00, 0, 0x8086, 0x1234},
      {0x00, 0x1F, 3, 0x1AF4, 0x1045},
      {0x1A, 0x0B, 2, 0xABCD, 0x0123},
      {0xFF, 0x1F, 7, 0x8086, 0x0D57},
  };
  EXPECT_EQ(list, expected);
}

TEST(GetPciDeviceList, MissingTreeGivesEmptyList) {
  std::vector<PciDeviceEntry> list{{1, 2, 3, 4, 5}};
  getPciDeviceList(list, "/nonexistent/memquill");
  EXPECT_TRUE(list.empty());
}

// The image has a 36-byte ACPI header and 8 reserved bytes, and then 16-byte allocations from
// offset 44. 60 bytes holds one allocation and 4140 = 44 + 256 * 16 holds all of them.
TEST(ReadMcfgTable, TakesTheFirstAllocationsBaseAndZerosWhatIsMissing) {
  TempDir dir;
  std::string image(60, '\0');
  image.replace(0, 4, "MCFG");
  const uint64_t base = 0xEEC00000;
  for (int i = 0; i < 8; ++i) {
    // Stores the base little-endian, byte by byte, at the first allocation's start.
    image[44 + i] = static_cast<char>(base >> (8 * i));
  }
  // The 0x5A filler reaches the 256th allocation, whose endBus reads 0x5A.
  dir.write("full", image + std::string(4140 - 60, '\x5A'));
  dir.write("short", image);
  // 47 bytes keep only the base's three low bytes, 00 00 C0, so it reads 0xC00000; the rest is
  // zero.
  dir.write("truncated", image.substr(0, 47));

  McfgTable table;
  // By value: the packed fields cannot be bound to references.
  auto base0 = [&table]() -> uint64_t { return table.allocations[0].baseAddress; };
  readMcfgTable(table, (dir.path / "full").c_str());
  EXPECT_EQ(base0(), base);
  EXPECT_EQ(int{table.allocations[255].endBus}, 0x5A);

  readMcfgTable(table, (dir.path / "short").c_str());
  EXPECT_EQ(base0(), base);
  EXPECT_EQ(uint64_t{table.allocations[1].baseAddress}, 0u);

  readMcfgTable(table, (dir.path / "truncated").c_str());
  EXPECT_EQ(base0(), 0xC00000u);

  // A missing file leaves the table all zero, clearing what the previous read filled.
  readMcfgTable(table, (dir.path / "missing").c_str());
  EXPECT_EQ(base0(), 0u);
}

// The length field sits after the 4-byte signature. 60 is the smallest length that covers the
// first allocation, and the signature must match exactly, case included.
TEST(McfgTableUsable, NeedsTheSignatureAndALengthThatCoversTheFirstEntry) {
  const struct {
    const char* signature;
    uint32_t length;
    bool usable;
  } cases[] = {{"MCFG", 60, true}, {"MCFG", 76, true},  {"MCFG", 59, false},
               {"MCFG", 0, false}, {"APIC", 60, false}, {"mcfg", 60, false}};
  for (const auto& c : cases) {
    McfgTable table{};
    std::memcpy(table.header, c.signature, 4);
    std::memcpy(table.header + 4, &c.length, sizeof c.length);
    EXPECT_EQ(mcfgTableUsable(table), c.usable) << c.signature << " " << c.length;
  }
}

// Each bus spans 1 MiB. On bus 0, function 0:31.7 is at base + 0xFF000, so 0xFFF00000 ends at
// 0xFFFFF000. Bus 1 starts at base + 0x100000, which is 4 GiB for that base and wraps to 0 for
// base 0xFFFFFFFFFFF00000.
TEST(EcamWindowFits, RefusesAWindowWhereAListedFunctionLiesAbove4GiBOrWrapsPast2To64) {
  const std::vector<PciDeviceEntry> busZero{{0, 0, 0, 0x8086, 1}, {0, 31, 7, 0x8086, 2}};
  const std::vector<PciDeviceEntry> busOne{{0, 0, 0, 0x8086, 1}, {1, 0, 0, 0x8086, 2}};
  EXPECT_TRUE(ecamWindowFits(0xE0000000, busOne));
  EXPECT_TRUE(ecamWindowFits(0xFFF00000, busZero));  // the last 1 MiB below 4 GiB, just fits
  EXPECT_FALSE(ecamWindowFits(0xFFF00000, busOne));
  EXPECT_FALSE(ecamWindowFits(0x100000000, busZero));
  EXPECT_FALSE(ecamWindowFits(0xFFFFFFFFFFF00000, busZero));
  EXPECT_FALSE(ecamWindowFits(0xFFFFFFFFFFF00000, busOne));  // bus 1 would be address 0
  EXPECT_FALSE(ecamWindowFits(0x7FFFFFFFFFFFF000, busOne));
}

TEST(GetPciDeviceList, AFifoWhereAnIdentifierFileShouldBeIsSkippedWithoutBlocking) {
  TempDir tree;
  tree.write("0000:00:00.0/vendor", "0x8086\n");
  tree.write("0000:00:00.0/device", "0x1234\n");
  fs::create_directories(tree.path / "0000:00:01.0");
  ASSERT_EQ(mkfifo((tree.path / "0000:00:01.0/vendor").c_str(), 0600), 0);
  tree.write("0000:00:01.0/device", "0x1234\n");

  std::vector<PciDeviceEntry> list;
  getPciDeviceList(list, tree.path.c_str());
  EXPECT_EQ(list, (std::vector<PciDeviceEntry>{{0, 0, 0, 0x8086, 0x1234}}));
}

// The address is base + (bus << 20) + (device << 15) + (function << 12). For example, 1:2.3 gives
// 0x100000 + 0x10000 + 0x3000 = 0x113000.
TEST(EcamAddress, AddsBusDeviceAndFunctionStrides) {
  EXPECT_EQ(ecamAddress(0xE0000000, {1, 2, 3, 0, 0}), 0xE0113000u);
  EXPECT_EQ(ecamAddress(0xE0000000, {0, 0, 0, 0, 0}), 0xE0000000u);
  EXPECT_EQ(ecamAddress(0xE0000000, {255, 31, 7, 0, 0}), 0xEFFFF000u);
  EXPECT_EQ(ecamAddress(0xFFFFFFFFF0000000, {255, 0, 0, 0, 0}), 0xFFFFFFFFFFF00000u);
}

TEST(PciDeviceText, IsBusDeviceFunctionInUpperCaseHex) {
  EXPECT_EQ(pciDeviceText({0, 0x1F, 3, 0, 0}), "00:1F:3");
  EXPECT_EQ(pciDeviceText({0xAB, 0x0C, 7, 0, 0}), "AB:0C:7");
}

}  // namespace
