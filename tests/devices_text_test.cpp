/*
 * Checks the text that describes one PCI function. detailLines turns a function's configuration
 * bytes, optional resource text and driver name into boxed lines; each line may carry a target
 * (memory, configuration or none) and an address to lead to. listLine builds the one-line summary
 * shown in a list. ConfigBytes builds each space by offset, and PciIds is filled from a small
 * names text so that both named output and the hexadecimal fallback can be checked. allText joins
 * lines so fragments can be matched across wrapped lines, and lineWith picks out one line so its
 * target can be checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "devices_text.hpp"
#include "pci/config_space.hpp"
#include "pci/pci_ids.hpp"
#include "support/config_bytes.hpp"

namespace {

// A names table in the pci.ids layout: a vendor line, its devices indented by one tab and its
// subsystems by two; lines starting with "C" give classes, with subclasses and programming
// interfaces indented beneath.
constexpr const char* kNames =
    "8086  Intel Corporation\n"
    "\t10d3  82574L Gigabit Network Connection\n"
    "\t\t8086 a01f  Gigabit CT Desktop Adapter\n"
    "C 02  Network controller\n"
    "\t00  Ethernet controller\n"
    "C 06  Bridge\n"
    "\t04  PCI bridge\n"
    "\t\t00  Normal decode\n";

// An Intel NIC: a 32-bit memory BAR, an I/O BAR, a ROM; PM then MSI; AER.
ConfigBytes networkFunction() {
  ConfigBytes bytes;
  // The byte at 0x08 is the revision, expected later as "Revision 0x03".
  bytes.header(0x8086, 0x10D3, 0x020000).set8(0x08, 0x03);
  // Subsystem vendor and subsystem at 0x2C and 0x2E match the two-tab line in kNames, so the
  // subsystem gets the name "Gigabit CT Desktop Adapter".
  bytes.set16(0x2C, 0x8086).set16(0x2E, 0xA01F);
  // BAR0 at 0x10, BAR2 at 0x18 (low bit set, so I/O space) and the expansion ROM at 0x30; BAR1
  // stays zero.
  bytes.set32(0x10, 0xFEBC0000).set32(0x18, 0xC001).set32(0x30, 0xFEB80000);
  // PM at 0xC8 links to 0xD0, where MSI ends the list with next 0; the looping test rewrites MSI's
  // next byte at 0xD1.
  bytes.capability(0xC8, 0x01, 0xD0, true).set16(0xCA, 0x0003);
  bytes.capability(0xD0, 0x05, 0).set16(0xD2, 0x0080);
  // One extended capability, ID 0x0001 (AER), at 0x100 with no successor.
  bytes.extended(0x100, 0x0001, 0);
  return bytes;
}

// Returns the first line whose text contains the fragment, or null; callers assert non-null before
// dereferencing.
const DetailLine* lineWith(const std::vector<DetailLine>& lines, const std::string& text) {
  const auto found = std::find_if(lines.begin(), lines.end(), [&](const DetailLine& line) {
    return line.text.find(text) != std::string::npos;
  });
  return found != lines.end() ? &*found : nullptr;
}

// Ends every line with a newline so one expected fragment can span a wrapped line and the one
// after it.
std::string allText(const std::vector<DetailLine>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line.text + "\n";
  }
  return text;
}

TEST(DetailLines, NameTheFunctionAndLeadFromRegionsAndCapabilities) {
  const PciIds ids(kNames);
  // One line per BAR, as start, end and flags. BAR0 runs from 0xfebc0000 to 0xfebdffff, which is
  // 0x20000 bytes or 128 KiB. The all-zero line is the unused BAR1. BAR2 runs from 0xc000 to
  // 0xc01f, which is 32 bytes.
  const std::string resources =
      "0x00000000febc0000 0x00000000febdffff 0x0000000000040200\n"
      "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
      "0x000000000000c000 0x000000000000c01f 0x0000000000040101\n";
  const auto lines = detailLines({networkFunction().bytes, resources, "e1000e"}, &ids);
  const std::string text = allText(lines);
  // Matching on the joined text checks the column layout as well as the content; the ROM's enable
  // bit is clear, and with no resource line for it, its size is unknown.
  for (const char* expected : {
           "  Vendor              0x8086  Intel Corporation\n",
           "  Device              0x10D3  82574L Gigabit Network Connection\n",
           "  Subsystem vendor    0x8086  Intel Corporation\n",
           "  Subsystem           0xA01F  Gigabit CT Desktop Adapter\n",
           "  Class               0x02  Network controller\n",
           "  Subclass            0x00  Ethernet controller\n",
           "  Prog. interface     0x00\n",
           "  Revision            0x03\n",
           "  Header type         0x00  general device, single function\n",
           "  Driver              e1000e\n",
           "  BAR0  memory at 0xFEBC0000, 32-bit, non-prefetchable, size 128 KiB\n",
           "  BAR2  I/O at 0xC000, size 32 bytes\n",
           "  ROM   memory at 0xFEB80000, disabled, size unknown\n",
           "  0xC8  0x01  Power Management\n",
           "  0xD0  0x05  MSI\n",
           "  0x100  0x0001  Advanced Error Reporting\n",
           "                 uncorrectable: none, correctable: none\n",
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
  }
  // Memory BARs and the ROM lead to their physical address, and capabilities and their field lines
  // lead to their configuration offset; I/O BARs and identity lines lead nowhere.
  const struct {
    const char* line;
    DetailLine::Target target;
    uint64_t at;
  } leads[] = {
      {"BAR0", DetailLine::Target::Memory, 0xFEBC0000},
      {"BAR2", DetailLine::Target::None, 0},  // I/O space is not physical memory
      {"ROM", DetailLine::Target::Memory, 0xFEB80000},
      {"Power Management", DetailLine::Target::Configuration, 0xC8},
      {"power state D0", DetailLine::Target::Configuration, 0xC8},  // a field line too
      {"Advanced Error", DetailLine::Target::Configuration, 0x100},
      {"Vendor", DetailLine::Target::None, 0},
  };
  for (const auto& lead : leads) {
    const DetailLine* line = lineWith(lines, lead.line);
    ASSERT_NE(line, nullptr) << lead.line;
    EXPECT_EQ(line->target, lead.target) << lead.line;
    EXPECT_EQ(line->at, lead.at) << lead.line;
  }
}

TEST(DetailLines, ABridgeShowsBusesAndWindowsWhoseMemoryLeadsToItsBase) {
  ConfigBytes bytes;
  // Class 0x060400 is a PCI-to-PCI bridge; the header type byte 0x81 is type 1 with bit 7 set,
  // shown as multi-function.
  bytes.header(0x8086, 0x1234, 0x060400, 1).set8(0x0E, 0x81);
  // Secondary bus 0x01 and subordinate bus 0x02 sit at 0x19 and 0x1A. The I/O base 0xF0 is above
  // the limit 0x00, which gives base 0xF000 above limit 0x0FFF, so the window is closed.
  bytes.set8(0x19, 0x01).set8(0x1A, 0x02).set8(0x1C, 0xF0).set8(0x1D, 0x00);
  // Memory base 0xFE00 and limit 0xFE10 give 0xFE000000 to 0xFE1FFFFF, since the limit's low 20
  // bits are all ones; that is 2 MiB.
  bytes.set16(0x20, 0xFE00).set16(0x22, 0xFE10);
  // Prefetchable base 0x0001 and limit 0x0FF1 have low bits 1, which marks them 64-bit. With upper
  // halves of 0x4, the window runs from 0x400000000 to 0x40FFFFFFF, which is 256 MiB.
  bytes.set16(0x24, 0x0001).set16(0x26, 0x0FF1).set32(0x28, 0x4).set32(0x2C, 0x4);
  // Capability 0x0D carries the bridge's subsystem IDs at +4 and +6.
  bytes.capability(0x40, 0x0D, 0, true).set16(0x44, 0x8086).set16(0x46, 0x5555);
  // No resource text, no driver and no names, so Regions shows none and no names are added.
  const auto lines = detailLines({bytes.bytes, std::nullopt, ""}, nullptr);
  const std::string text = allText(lines);
  for (const char* expected : {
           "  Header type         0x01  PCI-to-PCI bridge, multi-function\n",
           "  Subsystem vendor    0x8086\n",  // from the Bridge Subsystem Vendor ID capability
           "  Subsystem           0x5555\n",
           "  Driver              none\n",
           "Regions\n  none\n",
           "  Buses               primary 0x00, secondary 0x01, subordinate 0x02\n",
           "  I/O window          closed (base 0x0000F000 above limit 0x00000FFF)\n",
           "  Memory window       0xFE000000 to 0xFE1FFFFF, 2 MiB\n",
           "  Prefetchable window 0x0000000400000000 to 0x000000040FFFFFFF, 256 MiB\n"
           "                      (64-bit)\n",  // wrapped under its start
           "Extended capabilities\n  none\n",
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
  }
  const DetailLine* window = lineWith(lines, "Prefetchable window");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->target, DetailLine::Target::Memory);
  EXPECT_EQ(window->at, 0x400000000U);
  EXPECT_EQ(lineWith(lines, "I/O window")->target, DetailLine::Target::None);
}

TEST(DetailLines, ALoopingListEndsWithWhyAndLongFieldsWrapInTheBox) {
  ConfigBytes bytes = networkFunction();
  bytes.set8(0xD1, 0xC8);                                     // MSI points back to PM
  // Fills AER's uncorrectable status at 0x104 with many set bits, so their names need more than
  // one line.
  bytes.extended(0x100, 0x0001, 0).set32(0x104, 0x03FFF031);  // many named bits
  const auto lines = detailLines({bytes.bytes, std::nullopt, ""}, nullptr);
  // The walk stops at the first pointer it has already seen and says where that pointer went.
  EXPECT_NE(lineWith(lines, "  end of list: loop back to 0xC8"), nullptr) << allText(lines);
  for (const auto& line : lines) {
    EXPECT_LE(line.text.size(), kDetailWidth) << line.text;
  }
}

TEST(DetailLines, AFunctionThatDoesNotAnswerSaysSo) {
  // All 0xFF bytes is what an absent function reads; the result is a three-line block whose middle
  // line says so.
  const std::vector<uint8_t> absent(4096, 0xFF);
  const auto lines = detailLines({absent, std::nullopt, ""}, nullptr);
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[1].text,
            "  The function does not respond: its configuration space reads all-FF.");
}

// Hostile bytes: every walk stays bounded, every decoder inside the space (ASan watches), and
// every line fits the box.
TEST(DetailLines, ArbitraryBytesGiveBoundedWalksAndLinesThatFit) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 300; ++round) {
    // Rotates between a 256-byte space, one that ends 0x84 bytes into the extended area, and a
    // full 4 KiB space.
    const size_t size = round % 3 == 0 ? 0x100 : (round % 3 == 1 ? 0x184 : 4096);
    std::vector<uint8_t> space(size);
    for (auto& b : space) {
      b = static_cast<uint8_t>(byte(random));
    }
    // Any vendor low byte other than 0xFF keeps the vendor ID from reading 0xFFFF.
    space[0] = 0x86;  // a vendor that answers
    // Sets the Status capability-list bit so the capability walk follows random pointers.
    space[0x06] |= 0x10;
    const auto lines = detailLines({space, std::nullopt, ""}, nullptr);
    // Bounds the output, so a walk over random pointers must come to an end.
    EXPECT_LT(lines.size(), 2000U);
    for (const auto& line : lines) {
      EXPECT_LE(line.text.size(), kDetailWidth) << round << ": " << line.text;
    }
  }
}

TEST(ListLine, NamesOrHexadecimalAndTheDriver) {
  const PciIds ids(kNames);
  // Bus 0x1A, device 0x1F and function 3 print as 1A:1F:3.
  const PciDeviceEntry entry{0x1A, 0x1F, 3, 0x8086, 0x10D3};
  const ConfigBytes nic = networkFunction();
  ConfigBytes unknown;
  unknown.header(0x1234, 0x5678, 0xFF0000);
  const std::vector<uint8_t> absent(16, 0xFF);
  // Without names, or with an unknown vendor, the line falls back to class and subclass (0x0200)
  // and hex IDs. An empty driver adds no brackets. An all-FF header reads as not responding but
  // still shows its driver.
  const struct {
    const std::vector<uint8_t>& header;
    const PciIds* ids;
    const char* driver;
    const char* line;
  } cases[] = {
      {nic.bytes, &ids, "e1000e",
       "1A:1F:3  Ethernet controller: Intel Corporation 82574L Gigabit Network Connection "
       "[e1000e]"},
      {nic.bytes, nullptr, "", "1A:1F:3  class 0x0200: 0x8086 0x10D3"},
      {unknown.bytes, &ids, "", "1A:1F:3  class 0xFF00: 0x1234 0x5678"},
      {absent, &ids, "vfio-pci", "1A:1F:3  does not respond [vfio-pci]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listLine(entry, ConfigSpace(c.header), c.ids, c.driver), c.line);
  }
}

}  // namespace
