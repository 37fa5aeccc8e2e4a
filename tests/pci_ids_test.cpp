/*
 * Tests PciIds, an index over pci.ids text. Vendors sit at column 0, devices one tab in and
 * subsystems two tabs in. "C" lines open classes, with subclasses and programming interfaces
 * indented the same way. Lookups are checked on a small sample, on malformed and random text, and
 * on the installed database when one is found. makePrintable, which replaces unprintable bytes in
 * names, is checked on its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "pci/pci_ids.hpp"
#include "utils/pci_ids_file.hpp"
#include "utils/printable.hpp"

namespace {

// Every kind of line the index reads: a comment, a blank line, vendors with devices and
// subsystems, and classes with subclasses and programming interfaces.
constexpr const char* kDatabase =
    "# a comment\n"
    "\n"
    "1af4  Red Hat, Inc.\n"
    "\t1041  Virtio network device\n"
    "\t\t1af4 1100  QEMU Virtual Machine\n"
    "8086  Intel Corporation\n"
    "\t10d3  82574L Gigabit Network Connection\n"
    "\t\t8086 a01f  Gigabit CT Desktop Adapter\n"
    "\t\t103c 1785  NC112i 1-port Ethernet Server Adapter\n"
    "\t0d57  Host bridge\n"
    "C 02  Network controller\n"
    "\t00  Ethernet controller\n"
    "C 0c  Serial bus controller\n"
    "\t03  USB controller\n"
    "\t\t30  XHCI\n";

TEST(PciIds, LooksUpEveryKindOfName) {
  const PciIds ids(kDatabase);
  EXPECT_EQ(ids.vendor(0x8086), "Intel Corporation");
  EXPECT_EQ(ids.vendor(0x1AF4), "Red Hat, Inc.");
  EXPECT_EQ(ids.device(0x8086, 0x10D3), "82574L Gigabit Network Connection");
  // The device line after the subsystem lines belongs to the vendor again, not to the previous
  // device.
  EXPECT_EQ(ids.device(0x8086, 0x0D57), "Host bridge");  // after a device's subsystems
  EXPECT_EQ(ids.subsystem(0x8086, 0x10D3, 0x103C, 0x1785), "NC112i 1-port Ethernet Server Adapter");
  EXPECT_EQ(ids.subsystem(0x1AF4, 0x1041, 0x1AF4, 0x1100), "QEMU Virtual Machine");
  EXPECT_EQ(ids.deviceClass(0x0C), "Serial bus controller");
  EXPECT_EQ(ids.subclass(0x0C, 0x03), "USB controller");
  EXPECT_EQ(ids.programmingInterface(0x0C, 0x03, 0x30), "XHCI");
  // Identifiers without names, and names looked up under the wrong parent.
  EXPECT_EQ(ids.vendor(0x1234), "");
  EXPECT_EQ(ids.device(0x1AF4, 0x10D3), "");
  // A subsystem is found only under the device it was listed beneath; a01f sits under 10d3, not
  // 0d57.
  EXPECT_EQ(ids.subsystem(0x8086, 0x0D57, 0x8086, 0xA01F), "");
  EXPECT_EQ(ids.subclass(0x02, 0x03), "");
  EXPECT_EQ(ids.programmingInterface(0x02, 0x00, 0x00), "");
  EXPECT_EQ(ids.deviceClass(0x8086 & 0xFF), "");  // vendors and classes are apart
}

// Each case asks for one vendor and one device name. Damage must cost only the names on or beneath
// the unreadable lines.
TEST(PciIds, AMalformedDatabaseCostsOnlyTheNamesItCannotRead) {
  const struct {
    const char* what;
    std::string text;
    uint16_t vendor;
    uint16_t device;
    const char* vendorName;
    const char* deviceName;
  } cases[] = {
      {"an unreadable vendor line takes its devices with it",
       "1000  Good\n\t0001  good device\n10x0  Bad\n\t0002  stray device\n", 0x1000, 0x0002, "Good",
       ""},
      {"Windows line ends", "1000  Good\r\n\t0001  good device\r\n", 0x1000, 0x0001, "Good",
       "good device"},
      {"a device before any vendor, and lines nested too deep",
       "\t0001  orphan\n1000  Good\n\t\t\t0001  deep\n", 0x1000, 0x0001, "Good", ""},
      {"a subsystem line without its device", "1000  Good\n\t\t1000 0001  orphan\n\t0002  later\n",
       0x1000, 0x0002, "Good", "later"},
      {"an unsorted file and a duplicate: the first line wins",
       "2000  Second\n1000  First\n\t0002  two\n\t0001  one\n1000  Duplicate\n\t0001  shadowed\n",
       0x1000, 0x0001, "First", "one"},
      {"control characters and broken UTF-8 in names",
       "1000  \x1b[2JBad\x7f\xc2\x85\xff\n\t0001  Caf\xc3\xa9 \xe2\x84\xa2\n", 0x1000, 0x0001,
       "?[2JBad????", "Caf\xc3\xa9 \xe2\x84\xa2"},
      {"a last line without its newline, and a name of spaces", "1000  \n\t0001  last", 0x1000,
       0x0001, "", "last"},
      {"binary garbage", std::string("\0\x01\t\t\t\n\xff\xfe C 0\n", 13), 0x1000, 0x0001, "", ""},
      {"nothing at all", "", 0x1000, 0x0001, "", ""},
  };
  for (const auto& c : cases) {
    const PciIds ids(c.text);
    EXPECT_EQ(ids.vendor(c.vendor), c.vendorName) << c.what;
    EXPECT_EQ(ids.device(c.vendor, c.device), c.deviceName) << c.what;
  }
}

// Text made of the format's own pieces in any order: the index stays within it and every name
// it gives is printable.
TEST(PciIds, ArbitraryTextIndexesWithinItself) {
  // Pieces include tabs, "C ", hex digits, carriage returns, ESC and a lone UTF-8 lead byte, so
  // random joins hit many parser paths.
  const std::vector<std::string> pieces = {"\t", "\t\t", "\n",   "  ", " ",  "C ",   "10",
                                           "00", "ff",   "8086", "#",  "\r", "\x1b", "\xc3"};
  // A fixed seed makes every round repeat exactly, so a failing round number can be rerun.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int i = 0; i < 400; ++i) {
      text += pieces[pick(random)];
    }
    const PciIds ids(text);
    for (const std::string_view name :
         {ids.vendor(0x8086), ids.vendor(0x1000), ids.device(0x8086, 0x10FF),
          ids.subsystem(0x8086, 0x8086, 0x1000, 0x00FF), ids.deviceClass(0x10),
          ids.subclass(0x10, 0xFF), ids.programmingInterface(0x10, 0x00, 0xFF)}) {
      for (const char c : name) {
        // Bytes 0x80 and up pass this check; it catches only C0 controls and DEL left in a
        // returned name.
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << round;
      }
    }
  }
}

TEST(PciIds, IndexesTheInstalledDatabase) {
  // Tries each path in kPciIdsPaths; an empty path means none was found, and the test is skipped.
  const PciIdsFile file = readPciIdsFile({kPciIdsPaths.begin(), kPciIdsPaths.end()});
  if (file.path.empty()) {
    GTEST_SKIP() << "pci.ids is not installed";
  }
  // An empty refusal means the file was read and accepted.
  ASSERT_EQ(file.refusal, "");
  const PciIds ids(file.text);
  EXPECT_EQ(ids.vendor(0x8086), "Intel Corporation");
  EXPECT_EQ(ids.programmingInterface(0x0C, 0x03, 0x30), "XHCI");
  EXPECT_EQ(ids.vendor(0xFFFF), "Illegal Vendor ID");  // the last vendor in the file
}

// Every byte of a rejected sequence becomes one '?', so the length in bytes never changes. Valid
// printable UTF-8 is kept as it is.
TEST(Printable, ReplacesControlsAndBrokenUtf8ByteForByte) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain ASCII ~", "plain ASCII ~"},
      {"tab\there\nline", "tab?here?line"},
      {"\x1b[31mred\x7f", "?[31mred?"},
      {"C1 \xc2\x85 and \xc2\x9b", "C1 ?? and ??"},
      {"\xc2\xa0 \xc3\xa9 \xe2\x84\xa2 \xe2\x80\x94",
       "\xc2\xa0 \xc3\xa9 \xe2\x84\xa2 \xe2\x80\x94"},
      // Not one cell: a wide emoji, a zero-width space, a direction mark, a combining accent,
      // a soft hyphen, an ideograph.
      {"\xf0\x9f\x98\x80 A\xe2\x80\x8b"
       "B \xe2\x80\xae e\xcc\x81 \xc2\xad \xe4\xb8\xad",
       "???? A???B ??? e?? ?? ???"},
      {"overlong \xc0\x80 \xe0\x80\x80", "overlong ?? ???"},
      {"surrogate \xed\xa0\x80, past U+10FFFF \xf4\x90\x80\x80",
       "surrogate ???, past U+10FFFF ????"},
      {"lone \x80 and cut \xe2\x84", "lone ? and cut ??"},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    makePrintable(text);
    EXPECT_EQ(text, c.out);
  }
}

}  // namespace
