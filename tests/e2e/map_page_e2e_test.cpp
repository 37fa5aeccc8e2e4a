/*
 * These tests run the program in a sandbox with a fixed memory map and a kernel config that
 * enforces STRICT_DEVMEM. They check the Map page's listing and its Return into the Memory page.
 * They check the Memory page's line naming the innermost region that holds the table's address.
 * They also check that -r opens the device read-only and changes no byte of the image. Each test
 * calls start before any key, and the quit helper then expects exit status 0 and a restored
 * terminal.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "e2e/sandbox_run.hpp"

namespace {

// A memory map within the sandbox's 1 MiB image, with nested regions and a gap.
constexpr const char* kIomem =
    "00000000-00000fff : Reserved\n"
    "00001000-0009fbff : System RAM\n"
    "0009fc00-000dffff : Reserved\n"
    "  000c0000-000c7fff : Video ROM\n"
    "000f0000-000fffff : Reserved\n"
    "  000f0000-000fffff : System ROM\n"
    "    000f8000-000f8fff : 0000:00:02.0\n"
    "00100000-bfffffff : System RAM\n"
    "  01000000-0232d87f : Kernel code\n"
    "fee00000-fee00fff : Local APIC\n";

// Every test builds the program's input from kIomem, so expected rows, sizes and names all follow
// from that listing.
class MapPageE2E : public ::testing::Test {
 protected:
  // Both files are written into the sandbox and passed by path. Because STRICT_DEVMEM=y is given,
  // the Map page marks System RAM above 1 MiB as refused.
  void start(const std::string& args = "") {
    const std::string options = "--iomem " + sandbox.writeFile("iomem", kIomem) +
                                " --kernel-config " +
                                sandbox.writeFile("config", "CONFIG_STRICT_DEVMEM=y\n");
    session = std::make_unique<TmuxSession>(sandbox.command(options, args), sandbox.dir());
    ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();
  }
  // The same clearing as on the address field elsewhere: End leaves the selection, and the
  // backspaces empty the old text before the new address is typed and submitted.
  void moveTo(const std::string& address) {
    session->keys({"F2", "End"});
    for (int i = 0; i < 17; ++i) {
      session->keys({"BSpace"});
    }
    session->type(address);
    session->keys({"Tab", "Enter"});
  }
  void quit() {
    session->keys({"C-c"});
    EXPECT_EQ(session->waitForExit(), 0);
    EXPECT_TRUE(session->terminalRestored());
  }
  // Reads the whole image as raw bytes, so a comparison before and after a run catches a write
  // anywhere.
  std::string image() const {
    std::ifstream file(sandbox.imagePath(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  SandboxFixture sandbox;
  std::unique_ptr<TmuxSession> session;
};

// The ten regions count nested lines too, and deeper regions are indented by two spaces per level.
// Sizes are cut, not rounded: 0x132D880 bytes is 19.18 MiB, shown as 19.1 MiB.
TEST_F(MapPageE2E, ListsTheMapAndReturnOnARegionShowsItOnTheMemoryPage) {
  start();
  session->keys({"Up", "Right", "Enter"});  // no PCI page here: " Map " follows " Memory "
  ASSERT_TRUE(session->waitFor(" * Map : /proc/iomem, 10 regions")) << session->screen();
  const std::string screen = session->screen();
  for (const char* line : {
           "│ 00000000-00000FFF       4 KiB  Reserved ",
           "│ 000C0000-000C7FFF      32 KiB    Video ROM ",
           "│ 000F8000-000F8FFF       4 KiB      0000:00:02.0 ",
           "│ 00100000-BFFFFFFF     2.9 GiB  System RAM                            refused │",
           "│ 01000000-0232D87F    19.1 MiB    Kernel code                         refused │",
           " * STRICT_DEVMEM : enforced, System RAM above 1 MiB is refused by the kernel",
       }) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
  // From the first row, five Downs pass Reserved, System RAM, Reserved, Video ROM and Reserved to
  // reach System ROM at 0xF0000.
  session->keys({"Down", "Down", "Down", "Down", "Down", "Enter"});  // " System ROM "
  ASSERT_TRUE(session->waitFor(" * Address : 0x00000000000F0000 [↵] [◀] [▶] [Refresh]  System ROM"))
      << session->screen();
  EXPECT_TRUE(session->waitFor("  0x000F0000  00  01  02"));
  quit();
}

// Each case moves the table, then expects the name of the deepest region holding its first
// address. 0xE0000 falls in the gap between 0xDFFFF and 0xF0000.
TEST_F(MapPageE2E, TheMemoryPagesLineNamesTheInnermostRegionOfTheTablesAddress) {
  start();
  // The screen's lines end where their text ends.
  EXPECT_TRUE(session->waitFor("0x0000000000000000 [↵] [◀] [▶] [Refresh]  Reserved\n"))
      << session->screen();
  const struct {
    const char* address;
    const char* field;
    const char* name;
  } cases[] = {
      {"1000", "0x0000000000001000", "System RAM"},
      {"c0100", "0x00000000000C0100", "Video ROM"},     // nested
      {"c8000", "0x00000000000C8000", "Reserved"},      // past the nested one
      {"e0000", "0x00000000000E0000", ""},              // no region holds it
      {"f8000", "0x00000000000F8000", "0000:00:02.0"},  // two levels down
      {"f8f00", "0x00000000000F8F00", "0000:00:02.0"},
  };
  for (const auto& c : cases) {
    moveTo(c.address);
    // With no region, the line ends right after "[Refresh]", with no trailing spaces.
    const std::string tail = *c.name != '\0' ? std::string("[Refresh]  ") + c.name : "[Refresh]";
    EXPECT_TRUE(session->waitFor(std::string(c.field) + " ")) << c.address;
    EXPECT_TRUE(session->waitFor(tail + "\n")) << c.address << "\n" << session->screen();
  }
  // 0xF8F00 + 0x100 = 0xF9000, which is past the device's 0xF8FFF, so the enclosing System ROM is
  // named.
  session->keys({"PageDown"});  // past the device's page: its parent's name again
  EXPECT_TRUE(session->waitFor("0x00000000000F9000 ")) << session->screen();
  EXPECT_TRUE(session->waitFor("[Refresh]  System ROM\n")) << session->screen();
  quit();
}

TEST_F(MapPageE2E, ReadOnlyOpensTheDeviceForReadingAndWritesNothing) {
  const std::string before = image();
  start("-r");
  EXPECT_TRUE(session->waitFor("memquill v1.0.0 (read-only)")) << session->screen();
  const int pid = session->programPid(MEMQUILL_BINARY);
  ASSERT_GT(pid, 0);
  // O_ACCMODE keeps only the access-mode bits of the open flags, so this checks that /dev/mem was
  // opened for reading only.
  EXPECT_EQ(TmuxSession::openFlags(pid, "/dev/mem") & O_ACCMODE, O_RDONLY);

  session->keys({"Down", "Right", "Enter"});  // the byte at 1
  ASSERT_TRUE(session->waitFor("memquill runs read-only and writes nothing:")) << session->screen();
  EXPECT_EQ(session->screen().find("Change the value"), std::string::npos);
  // Typed digits must not reach any value field; only the message's Close acts on Return.
  session->type("5a");  // the keys reach the message, whose Close button takes Return
  session->keys({"Enter"});
  ASSERT_TRUE(session->waitForGone("read-only and writes")) << session->screen();
  session->keys({"Down", "Enter", "Enter"});  // once more, a row below
  session->keys({"PageDown", "Enter"});
  EXPECT_TRUE(session->waitFor("memquill runs read-only and writes nothing:"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->waitForGone("read-only and writes")) << session->screen();
  quit();
  // The image is compared byte for byte with its state before the run.
  EXPECT_EQ(image(), before);
}

}  // namespace
