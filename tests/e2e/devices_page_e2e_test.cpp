/*
 * Runs the program in a sandbox with three fake PCI functions behind an ECAM window and drives its
 * Devices page through tmux. It covers the function list, a function's details, and the jumps from
 * a detail line into the memory and PCI tables. The fixture builds configuration spaces byte by
 * byte, registers them, and adds a resource file and driver link for the middle function. start
 * opens the page through the menu, and quit ends with Ctrl-C and expects status 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/sandbox_run.hpp"

namespace {

// ECAM base written into the MCFG table; each function's space sits at this base plus its bus,
// device and function offsets.
constexpr uint64_t kEcamBase = 0x80000;

constexpr const char* kNames =
    "8086  Intel\n"
    "\t0d57  Host bridge\n"
    "\t10d3  82574L NIC\n"
    "C 02  Network controller\n"
    "\t00  Ethernet controller\n"
    "C 06  Bridge\n"
    "\t00  Host bridge\n";

// Little-endian: low byte first.
void put16(std::vector<uint8_t>& space, size_t at, uint16_t value) {
  space[at] = static_cast<uint8_t>(value);
  space[at + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& space, size_t at, uint32_t value) {
  put16(space, at, static_cast<uint16_t>(value));
  put16(space, at + 2, static_cast<uint16_t>(value >> 16));
}

// Builds a 4 KiB space with vendor 0x8086. The 24-bit class code shifted left by 8 fills bytes
// 0x09 to 0x0B and leaves revision 0 at 0x08.
std::vector<uint8_t> configSpace(uint16_t device, uint32_t classCode) {
  std::vector<uint8_t> space(4096, 0);
  put16(space, 0x00, 0x8086);
  put16(space, 0x02, device);
  put32(space, 0x08, classCode << 8);
  return space;
}

// PM at 0x40, MSI at 0x50 (pointing to `last`'s next), AER at 0x100; BAR0 at 0x40000.
std::vector<uint8_t> networkFunction(uint8_t msiNext) {
  std::vector<uint8_t> space = configSpace(0x10D3, 0x020000);
  put16(space, 0x06, 0x0010);  // Status: a capability list
  // Capabilities pointer: the list starts at 0x40.
  space[0x34] = 0x40;
  // BAR0: a 32-bit memory BAR at 0x40000.
  put32(space, 0x10, 0x00040000);
  // PM (ID 0x01) at 0x40 links to MSI (ID 0x05) at 0x50, whose next pointer is msiNext.
  space[0x40] = 0x01;
  space[0x41] = 0x50;
  space[0x50] = 0x05;
  space[0x51] = msiNext;
  // Extended header at 0x100: ID 0x0001, version 1, next 0.
  put32(space, 0x100, 0x00010001);
  return space;
}

class DevicesPageE2E : public ::testing::Test {
 protected:
  DevicesPageE2E() {
    // Three functions on bus 0, devices 0 to 2. Only device 1 gets a resource line (0x40000 to
    // 0x5ffff, 128 KiB) and the e1000e driver link.
    sandbox.addPciFunction(kEcamBase, 0, 0, 0, configSpace(0x0D57, 0x060000));
    sandbox.addPciFunction(kEcamBase, 0, 1, 0, networkFunction(0));
    sandbox.addResourceFile(0, 1, 0, "0x0000000000040000 0x000000000005ffff 0x0000000000040200\n");
    sandbox.addDriverLink(0, 1, 0, "e1000e");
    // Device 2's MSI points back to PM at 0x40, so its list loops.
    sandbox.addPciFunction(kEcamBase, 0, 2, 0, networkFunction(0x40));  // MSI back to PM
  }
  void start(const std::string& names) {
    session = std::make_unique<TmuxSession>(
        sandbox.command("--mcfg " + sandbox.writeMcfg(kEcamBase) + " " + names, ""), sandbox.dir());
    // Waits for the first table before any key, so the menu keys reach a drawn screen.
    ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();
    session->keys({"Up", "Right", "Right", "Enter"});  // the menu, " Devices ", into it
  }
  void quit() {
    session->keys({"C-c"});
    EXPECT_EQ(session->waitForExit(), 0);
  }

  SandboxFixture sandbox;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(DevicesPageE2E, ListsNamesShowsDetailsAndLeadsIntoTheTables) {
  start("--pci-ids " + sandbox.writePciIds(kNames));
  ASSERT_TRUE(session->waitFor(" * Functions : 3 | Names : /usr/share/misc/pci.ids"))
      << session->screen();
  EXPECT_TRUE(session->waitFor("│ 00:00:0  Host bridge: Intel Host bridge "));
  EXPECT_TRUE(session->waitFor("│ 00:01:0  Ethernet controller: Intel 82574L NIC [e1000e] "));

  session->keys({"Down", "Enter"});
  ASSERT_TRUE(session->waitFor(" * Device : 00:01:0  [Back]")) << session->screen();
  EXPECT_TRUE(session->waitFor("  Device              0x10D3  82574L NIC "));
  EXPECT_TRUE(session->waitFor("  Driver              e1000e "));
  EXPECT_TRUE(
      session->waitFor("  BAR0  memory at 0x00040000, 32-bit, non-prefetchable, size 128 KiB"));
  EXPECT_TRUE(session->waitFor("  0x40  0x01  Power Management"));

  // BAR0 is the 13th line: Return shows the Memory page at its address, in 32-bit units.
  for (int i = 0; i < 12; ++i) {
    session->keys({"Down"});
  }
  session->keys({"Enter"});
  // The Memory page opens at the BAR's base, shown as 16 hex digits.
  ASSERT_TRUE(session->waitFor(" * Address : 0x0000000000040000 ")) << session->screen();
  EXPECT_TRUE(session->waitFor("│  32-bit      00        04        08        0C        │"))
      << session->screen();
  EXPECT_TRUE(session->waitFor("│  0x00040000 "));

  // Back to the details as left; the capability below shows the PCI page on its row.
  session->keys({"Up", "Right", "Right", "Enter"});
  ASSERT_TRUE(session->waitFor(" * Device : 00:01:0  [Back]")) << session->screen();
  session->keys({"Down", "Down", "Enter"});
  // The PCI page opens at the capability's ECAM address: 0x80000 + (device 1 << 15) + 0x40 =
  // 0x88040.
  ASSERT_TRUE(session->waitFor(" * Device :  00:01:0   [Summary] | Address : 0x00088040"))
      << session->screen();
  // The row starts with PM's ID 0x01 and its next pointer 0x50.
  EXPECT_TRUE(session->waitFor("│  0x00088040  01  50  "));
  session->keys({"Right", "Enter"});  // "Summary" reads the same function
  ASSERT_TRUE(session->waitFor(" Device ID : 0x10D3")) << session->screen();
  session->keys({"Enter"});
  quit();
}

TEST_F(DevicesPageE2E, ALoopingChainEndsWithWhyAndEscapeReturnsToTheList) {
  start("--pci-ids " + sandbox.writePciIds(kNames));
  ASSERT_TRUE(session->waitFor(" * Functions : 3 ")) << session->screen();
  // End moves to the last detail line, where the loop note stands.
  session->keys({"Down", "Down", "Enter", "End"});
  ASSERT_TRUE(session->waitFor("  end of list: loop back to 0x40")) << session->screen();
  EXPECT_TRUE(session->waitFor("  0x50  0x05  MSI"));
  session->keys({"Escape"});
  ASSERT_TRUE(session->waitFor(" * Functions : 3 ")) << session->screen();
  session->keys({"Enter"});  // the selection stayed on the third function
  EXPECT_TRUE(session->waitFor(" * Device : 00:02:0  [Back]")) << session->screen();
  quit();
}

TEST_F(DevicesPageE2E, WithoutTheDatabaseTheListSaysSoAndShowsHexadecimal) {
  start("--no-pci-ids");
  // Without the names file, the list shows class and IDs in hexadecimal but still shows the
  // driver.
  ASSERT_TRUE(session->waitFor("PCI names are not installed (pci.ids): IDs in hexadecimal"))
      << session->screen();
  EXPECT_TRUE(session->waitFor("│ 00:01:0  class 0x0200: 0x8086 0x10D3 [e1000e] "));
  quit();
}

}  // namespace
