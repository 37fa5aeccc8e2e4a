// What the user types is a hexadecimal value or address, or it is refused; and the PCI page
// never shows a table its eight-digit field cannot name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/sandbox_run.hpp"

namespace {

constexpr const char* kValueMessage = "The value to be written is not a Hex value.";
// Only the message's opening words; the rest of the refusal is not checked.
constexpr const char* kAddressMessage = "The address you are trying to move to is not";

class HexInputE2E : public ::testing::Test {
 protected:
  // Waiting for the row label 0x000000F0 means the sixteenth row of the first table is drawn. With
  // 16 bytes a row, 0x00 to 0xF0 covers 256 bytes, so keys sent after this reach a drawn page.
  void start(const std::string& sandboxOptions = "") {
    session = std::make_unique<TmuxSession>(sandbox.command(sandboxOptions, ""), sandbox.dir());
    ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();
  }
  // Clears the address field and types `text`: a refused text stays in the field.
  void enterAddress(const std::string& text) {
    // End ends the selection F2 makes, so the backspaces delete from the end instead of being
    // replaced by the typed text.
    session->keys({"F2", "End"});
    for (int i = 0; i < 17; ++i) {
      session->keys({"BSpace"});
    }
    session->type(text);
  }
  // Return presses the message's Close. Waiting for " Close " to go keeps the next keys from
  // landing in the message.
  void closeMessage() {
    session->keys({"Enter"});
    ASSERT_TRUE(session->waitForGone(" Close ")) << session->screen();
  }
  void quit() {
    session->keys({"F10"});
    EXPECT_EQ(session->waitForExit(), 0);
  }

  SandboxFixture sandbox;
  std::unique_ptr<TmuxSession> session;
};

// The byte at 0x10 shows 0x10 before any change. Each refused text must leave it at that value.
TEST_F(HexInputE2E, AValueWithAnythingButHexDigitsIsRefusedAndNothingIsWritten) {
  start();
  session->keys({"Down", "Down"});  // the byte at 0x10
  // Each text has a hex digit plus a sign, a space, a non-hex letter or a bare "0x", or it is only
  // a prefix with no digits.
  for (const char* typed : {"-f", "-1", "+f", " 5", "0x", "1g", "f-", "7 "}) {
    session->keys({"Enter"});
    ASSERT_TRUE(session->waitFor(" Change the value of 0x00000010")) << session->screen();
    session->type(typed);
    // A single Tab leads to " Submit ", so each text is really submitted rather than dismissed.
    session->keys({"Tab", "Enter"});
    ASSERT_TRUE(session->waitFor(kValueMessage)) << '"' << typed << '"' << session->screen();
    closeMessage();
    EXPECT_EQ(sandbox.imageByte(0x10), 0x10) << '"' << typed << '"';
  }
  quit();
}

TEST_F(HexInputE2E, AnAddressIsHexDigitsAfterAnOptionalPrefixOrRefused) {
  start();
  // After each refusal the table must still start at 0x00000000, so a refused address moves
  // nothing.
  for (const char* typed : {"-100", "1g", " 100", "100 ", "0x"}) {
    enterAddress(typed);
    session->keys({"Tab", "Enter"});
    ASSERT_TRUE(session->waitFor(kAddressMessage)) << '"' << typed << '"' << session->screen();
    closeMessage();
    EXPECT_TRUE(session->waitFor("  0x00000000  00  01  02")) << session->screen();
  }
  // An upper-case prefix is accepted, and the table moves to 0x1000.
  enterAddress("0X1000");
  session->keys({"Tab", "Enter"});
  EXPECT_TRUE(session->waitFor("  0x00001000  10  11  12")) << session->screen();
  quit();
}

TEST_F(HexInputE2E, ThePciPageRefusesToPageOrMovePast4GiB) {
  // The last function of a window just below 4 GiB.
  constexpr uint64_t kEcamBase = 0xF0000000;
  std::vector<uint8_t> header(64, 0);
  header[0x00] = 0x86;
  header[0x01] = 0x80;
  // In ECAM, bus 0xFF, device 0x1F, function 7 lies at 0xFF<<20 | 0x1F<<15 | 7<<12 = 0x0FFFF000
  // past the base, so its header is at 0xFFFFF000.
  sandbox.addPciFunction(kEcamBase, 0xFF, 0x1F, 7, header);
  start("--mcfg " + sandbox.writeMcfg(kEcamBase));
  session->keys({"Up", "Right", "Enter"});
  ASSERT_TRUE(session->waitFor("  0xFFFFF000  86  80")) << session->screen();

  session->keys({"F2"});
  // A 256-byte table at 0xFFFFFF00 ends at 0xFFFFFFFF, so the next page would start at 2^32.
  session->type("FFFFFF00");
  session->keys({"Tab", "Enter"});
  ASSERT_TRUE(session->waitFor("| Address : 0xFFFFFF00 ")) << session->screen();
  session->keys({"PageDown"});
  ASSERT_TRUE(session->waitFor("The PCI page shows addresses below 4 GiB.")) << session->screen();
  closeMessage();
  session->keys({"F5"});
  EXPECT_TRUE(session->waitFor("  0xFFFFFF00  00")) << session->screen();
  EXPECT_TRUE(session->waitFor("| Address : 0xFFFFFF00 "));

  // 0xFFFFFF80 + 0x100 runs past 2^32, so this start is refused too and the table stays at
  // 0xFFFFFF00.
  enterAddress("FFFFFF80");
  session->keys({"Tab", "Enter"});
  ASSERT_TRUE(session->waitFor("The PCI page shows addresses below 4 GiB.")) << session->screen();
  closeMessage();
  EXPECT_TRUE(session->waitFor("  0xFFFFFF00  00")) << session->screen();
  quit();
}

}  // namespace
