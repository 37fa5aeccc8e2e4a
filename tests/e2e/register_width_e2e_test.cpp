// Tables and writes at 8-, 16-, 32- and 64-bit units, against the memory image.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "e2e/sandbox_run.hpp"

namespace {

// Pads with zeros to at least `digits` uppercase hex digits, so toHex(0x1F80, 8) gives 00001F80. A
// wider value prints in full, and 16 digits plus the terminator fit the 24-byte buffer.
std::string toHex(uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// The ECAM window start given to both addPciFunction and writeMcfg. Function 0:0.0 has offset 0
// from it, so its header is drawn on the row labelled 0x00080000.
constexpr uint64_t kEcamBase = 0x80000;

class RegisterWidthE2E : public ::testing::Test {
 protected:
  // Blocks until 0x000000F0 appears, so the keys sent next reach a page that is already drawn
  // rather than a program still starting.
  void start(const std::string& sandboxOptions = "") {
    session = std::make_unique<TmuxSession>(sandbox.command(sandboxOptions, ""), sandbox.dir());
    ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();
  }
  // Keys return before the program redraws, so callers wait for the new table themselves.
  void moveTo(const std::string& address) {
    session->keys({"F2"});
    session->type(address);  // replaces the selected address
    session->keys({"Tab", "Enter"});
  }
  // The little-endian value of the `width` image bytes at `address`, as the table shows it.
  std::string unit(uint64_t address, unsigned width) const {
    uint64_t value = 0;
    // Counts i down from width-1 to 0, shifting each higher byte in first so the byte at `address`
    // ends lowest. For width 2 at 0x1F80, image bytes 9F and A0 give A09F.
    for (unsigned i = width; i-- > 0;) {
      value = value << 8 | sandbox.imageByte(address + i);
    }
    return toHex(value, 2 * static_cast<int>(width));
  }
  // A table row as drawn, without focus brackets: label and the units of 16 bytes.
  std::string row(uint64_t address, unsigned width) const {
    // Each unit sits between spaces as the table draws it. Width 2 at 0x1F80 yields "  0x00001F80
    // A09F  A2A1 " and so on.
    std::string text = "  0x" + toHex(address, 8) + " ";
    // The width must divide 16. Widths 2, 4 and 8 give 8, 4 and 2 units per row.
    for (uint64_t at = address; at < address + 16; at += width) {
      text += " " + unit(at, width) + " ";
    }
    return text;
  }
  // Brackets become spaces rather than being removed, so columns still line up with row().
  std::string screenWithoutBrackets() const {
    std::string text = session->screen();
    for (char& c : text) {
      c = c == '[' || c == ']' ? ' ' : c;
    }
    return text;
  }
  bool shows(const std::string& text) const {
    // Up to 100 polls. The wait on text that never appears serves as a 50 ms sleep, so this gives
    // up after roughly five seconds.
    for (int i = 0; i < 100; ++i) {
      if (screenWithoutBrackets().find(text) != std::string::npos) {
        return true;
      }
      session->waitFor("never shown", std::chrono::milliseconds(50));
    }
    return false;
  }
  void quit() {
    session->keys({"F10"});
    EXPECT_EQ(session->waitForExit(), 0);
  }

  SandboxFixture sandbox;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(RegisterWidthE2E, EachWidthShowsItsUnitsAcrossThePageEndAndBytesComeBackUnchanged) {
  start();
  moveTo("1F80");
  ASSERT_TRUE(session->waitFor("  0x00001F80  9F  A0  A1")) << session->screen();
  const std::string bytes = session->screen();
  const struct {
    unsigned width;
    const char* header;
  } widths[] = {
      {2, "│  16-bit      00    02    04    06    08    0A    0C    0E    │"},
      {4, "│  32-bit      00        04        08        0C        │"},
      {8, "│  64-bit      00                08                │"},
  };
  for (const auto& w : widths) {
    // Each F3 steps the width from bytes to 16, 32, 64 and back to bytes, as the expected headers
    // and the final F3 show.
    session->keys({"F3"});
    ASSERT_TRUE(session->waitFor(w.header)) << session->screen();
    // 0x1FF0 and 0x2000 lie on either side of the 0x2000 boundary, and 0x2070 is 0xF0 past the
    // first row.
    for (uint64_t address : {0x1F80, 0x1FF0, 0x2000, 0x2070}) {
      EXPECT_TRUE(shows(row(address, w.width))) << row(address, w.width) << "\n"
                                                << session->screen();
    }
    // The start address survives every width change and is printed in 16 digits.
    EXPECT_TRUE(session->waitFor("0x0000000000001F80 "));
  }
  session->keys({"F3"});  // bytes again: today's table, to the character
  ASSERT_TRUE(session->waitFor("│              00  01  02  03")) << session->screen();
  // Compares the whole screen with the byte view captured before the cycle, so any residue of the
  // wider layouts fails the test.
  EXPECT_EQ(session->screen(), bytes);
  quit();
}

TEST_F(RegisterWidthE2E, ATypedUnalignedAddressIsRoundedDownToTheUnitAndShownSo) {
  start();
  session->keys({"F3", "F3"});  // 32-bit, from the address field
  ASSERT_TRUE(session->waitFor("32-bit")) << session->screen();
  moveTo("1003");
  // 0x1003 is rounded down to the 4-byte unit at 0x1000.
  ASSERT_TRUE(shows(row(0x1000, 4))) << session->screen();
  EXPECT_TRUE(session->waitFor(" * Address : 0x0000000000001000 "));
  session->keys({"PageDown"});
  // PageDown from the rounded start lands on another 4-aligned row, 0x1100.
  EXPECT_TRUE(shows(row(0x1100, 4))) << session->screen();
  session->keys({"F3", "F3"});  // 64-bit, then bytes: the start stays
  moveTo("1003");
  // In the byte view nothing is rounded. Byte 0x1003 is 0x03 + (0x1003 >> 8) = 0x13.
  EXPECT_TRUE(session->waitFor("  0x00001003  13  14")) << session->screen();
  quit();
}

TEST_F(RegisterWidthE2E, AWriteAtEachWidthChangesExactlyItsBytesAndTheFieldKeepsToItsDigits) {
  start();
  moveTo("2000");
  ASSERT_TRUE(session->waitFor("  0x00002000  20  21")) << session->screen();
  const struct {
    unsigned width;
    const char* typed;  // one digit more than the unit takes
    uint64_t written;
  } cases[] = {
      {2, "BEEF1", 0xBEEF},
      {4, "1234ABCD5", 0x1234ABCD},
      {8, "0123456789ABCDEF7", 0x0123456789ABCDEF},
  };
  // Snapshot of 0x2000..0x20FF. It is updated after every write, so earlier writes stay expected
  // in later rounds.
  std::vector<uint8_t> before(0x100);
  for (uint64_t a = 0; a < before.size(); ++a) {
    before[a] = sandbox.imageByte(0x2000 + a);
  }
  session->keys({"Down"});  // onto the unit at 0x2000
  bool first = true;
  for (const auto& c : cases) {
    session->keys({"F3"});
    ASSERT_TRUE(session->waitFor(std::to_string(8 * c.width) + "-bit")) << session->screen();
    // Right a unit (after a write the focus is on the first unit of its row), open, type and
    // submit, all in one read.
    std::vector<std::string> keys{"Right", "Enter"};
    // Only the first round needs Down, from the 0x2000 row to the 0x2010 row. After a write, the
    // focus already rests on that row's first unit.
    if (first) {
      keys.insert(keys.begin(), "Down");
      first = false;
    }
    for (const char* digit = c.typed; *digit != '\0'; ++digit) {
      keys.emplace_back(1, *digit);
    }
    keys.insert(keys.end(), {"Tab", "Enter"});
    session->burst(keys);
    // Right moves one unit past 0x2010. Width 4 gives 0x2014.
    const uint64_t at = 0x2010 + c.width;
    ASSERT_TRUE(session->waitForGone("Change the value")) << session->screen();
    for (unsigned i = 0; i < c.width; ++i) {
      // Little-endian: 0x1234ABCD at 0x2014 is expected as CD AB 34 12. The typed extra digit must
      // not reach any byte.
      before[at - 0x2000 + i] = static_cast<uint8_t>(c.written >> (8 * i));
    }
    // Checks all 256 bytes, so a write spilling into a neighbour fails here.
    for (uint64_t a = 0; a < before.size(); ++a) {
      ASSERT_EQ(sandbox.imageByte(0x2000 + a), before[a])
          << c.width << "-byte write, byte at 0x" << toHex(0x2000 + a, 4);
    }
    EXPECT_TRUE(shows(row(0x2010, c.width))) << session->screen();
  }
  quit();
}

TEST_F(RegisterWidthE2E, PciPageCyclesTo32BitsAndF1ListsTheKeys) {
  std::vector<uint8_t> header(64, 0);
  header[0x00] = 0x86;
  header[0x01] = 0x80;
  header[0x02] = 0x34;
  header[0x03] = 0x12;
  // Bus 0, device 0, function 0, so the header lands at the ECAM base itself.
  sandbox.addPciFunction(kEcamBase, 0, 0, 0, header);
  start("--mcfg " + sandbox.writeMcfg(kEcamBase));
  session->keys({"Up", "Right", "Enter"});  // into the PCI page
  ASSERT_TRUE(session->waitFor("  0x00080000  86  80  34  12")) << session->screen();
  session->keys({"F3"});
  // 16-bit units pair bytes little-endian: 86 80 becomes 8086.
  EXPECT_TRUE(session->waitFor("  0x00080000  8086  1234 ")) << session->screen();
  session->keys({"F3"});
  EXPECT_TRUE(session->waitFor("  0x00080000  12348086  00000000 ")) << session->screen();
  session->keys({"F3"});  // configuration requests carry 32 bits at most: bytes again
  EXPECT_TRUE(session->waitFor("  0x00080000  86  80  34  12")) << session->screen();

  session->keys({"F1"});
  ASSERT_TRUE(session->waitFor("F10, Ctrl-C")) << session->screen();
  // The help dialog is checked for the F3 key, then closed once with Escape and once with its
  // button; the table is unchanged afterwards.
  EXPECT_TRUE(session->waitFor(" F3 "));
  session->keys({"Escape"});
  ASSERT_TRUE(session->waitForGone("F10, Ctrl-C")) << session->screen();
  session->keys({"F1"});
  ASSERT_TRUE(session->waitFor("F10, Ctrl-C")) << session->screen();
  session->keys({"Enter"});  // " Close "
  ASSERT_TRUE(session->waitForGone("F10, Ctrl-C")) << session->screen();
  EXPECT_TRUE(session->waitFor("  0x00080000  86  80  34  12"));
  quit();
}

}  // namespace
