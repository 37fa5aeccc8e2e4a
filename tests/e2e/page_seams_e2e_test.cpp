#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/sandbox_run.hpp"

// Where the Devices page leads into the PCI page, and what its names do to the screen.
namespace {

void put32(std::vector<uint8_t>& space, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    space[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  }
}

std::vector<uint8_t> function(uint16_t device, uint32_t classCode) {
  std::vector<uint8_t> space(4096, 0);
  put32(space, 0x00, 0x8086U | (uint32_t{device} << 16));
  put32(space, 0x08, classCode << 8);
  return space;
}

class PageSeamsE2E : public ::testing::Test {
 protected:
  void start(uint64_t ecamBase, const std::string& options) {
    session = std::make_unique<TmuxSession>(
        sandbox.command("--mcfg " + sandbox.writeMcfg(ecamBase) + " " + options, ""),
        sandbox.dir());
    ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();
    session->keys({"Up", "Right", "Right", "Enter"});  // the Devices page
    ASSERT_TRUE(session->waitFor(" * Functions : ")) << session->screen();
  }
  void quit() {
    session->keys({"C-c"});
    EXPECT_EQ(session->waitForExit(), 0);
  }

  SandboxFixture sandbox;
  std::unique_ptr<TmuxSession> session;
};

// The capability's row lies below 4 GiB, but past the PCI page's last start: whatever the page
// then shows, its device button (and " Summary ") must name the function its table shows.
TEST_F(PageSeamsE2E, ACapabilityTheTableCannotStartOnLeavesTheSelectionAsTheTableShowsIt) {
  constexpr uint64_t kBase = 0xFFF00000;
  sandbox.addPciFunction(kBase, 0, 0, 0, function(0x1111, 0x060000));
  std::vector<uint8_t> last = function(0x2222, 0x020000);
  put32(last, 0x100, 0x00010001U | (0xF10U << 20));  // AER, then a structure at 0xF10
  put32(last, 0xF10, 0x0001000B);
  sandbox.addPciFunction(kBase, 0, 0x1F, 7, last);
  start(kBase, "--no-pci-ids");
  session->keys({"Down", "Enter"});
  ASSERT_TRUE(session->waitFor(" * Device : 00:1F:7  [Back]")) << session->screen();
  session->keys({"End"});
  ASSERT_TRUE(session->waitFor("0xF10  0x000B  Vendor Specific")) << session->screen();
  session->keys({"Enter"});
  ASSERT_TRUE(session->waitFor(" | Address : 0x")) << session->screen();
  session->settled();  // the page and any refusal come in one frame
  if (session->screen().find("below 4 GiB") != std::string::npos) {
    session->keys({"Enter"});  // the message's Close
    ASSERT_TRUE(session->waitForGone("below 4 GiB")) << session->screen();
  }
  const std::string screen = session->screen();
  const bool namesTheLast = screen.find("00:1F:7") != std::string::npos;
  const bool showsTheFirst = screen.find("│  0xFFF00000  86  80  11  11") != std::string::npos;
  EXPECT_FALSE(namesTheLast && showsTheFirst) << screen;
  quit();
}

// Led into the PCI page on a function, the selection dialog opens on that function, as
// " Submit " there must not move the page to another one.
TEST_F(PageSeamsE2E, TheSelectionOpensOnTheFunctionTheDevicesPageLedTo) {
  constexpr uint64_t kBase = 0x80000;
  sandbox.addPciFunction(kBase, 0, 0, 0, function(0x1111, 0x060000));
  std::vector<uint8_t> second = function(0x2222, 0x020000);
  second[0x06] = 0x10;  // Status: a capability list
  second[0x34] = 0x40;
  second[0x40] = 0x01;  // Power Management, the list's end
  sandbox.addPciFunction(kBase, 0, 1, 0, second);
  start(kBase, "--no-pci-ids");
  session->keys({"Down", "Enter"});
  ASSERT_TRUE(session->waitFor(" * Device : 00:01:0  [Back]")) << session->screen();
  session->keys({"End", "Up", "Up", "Up"});  // past "Extended capabilities" and its "none"
  ASSERT_TRUE(session->waitFor("0x40  0x01  Power Management")) << session->screen();
  session->keys({"Enter"});
  ASSERT_TRUE(session->waitFor(" 00:01:0   [Summary] | Address : 0x00088040")) << session->screen();
  session->keys({"Enter"});  // the device button, where a new PCI page has the focus
  ASSERT_TRUE(session->waitFor(" Select PCI Device")) << session->screen();
  EXPECT_TRUE(session->waitFor("→ 00:01:0 - 0x8086:0x2222")) << session->screen();
  quit();
}

// A name with a character of no width (or one that turns the text around) must leave the
// screen as a full repaint draws it.
TEST_F(PageSeamsE2E, NamesWithCharactersOfNoWidthLeaveTheScreenAsARepaintDrawsIt) {
  constexpr uint64_t kBase = 0x80000;
  sandbox.addPciFunction(kBase, 0, 0, 0, function(0x1111, 0x060000));
  sandbox.addPciFunction(kBase, 0, 1, 0, function(0x2222, 0x020000));
  const std::string names = "8086  Intel\n\t1111  Bridge A\u200BB\n\t2222  NIC C\u202ED\n";
  start(kBase, "--pci-ids " + sandbox.writePciIds(names));
  const std::string output = sandbox.dir() + "/output";
  session->captureOutput(output);
  session->keys({"Down", "Enter"});
  ASSERT_TRUE(session->waitFor(" * Device : 00:01:0  [Back]")) << session->screen();
  session->keys({"Escape"});
  ASSERT_TRUE(session->waitFor(" * Functions : 2 ")) << session->screen();
  const std::string drawn = session->settled();
  EXPECT_EQ(drawn, session->repainted(output));
  quit();
}

}  // namespace
