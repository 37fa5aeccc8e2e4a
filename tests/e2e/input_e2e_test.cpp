#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/sandbox_run.hpp"

// Keys as they come from a fast typist, a paste or a slow line's backlog: in one burst the
// program must do what the same keys typed slowly do, and act only on what it showed.
namespace {

constexpr uint64_t kEcamBase = 0x80000;
const std::regex kReport(R"(Error at line [0-9]+, file src/dataview\.cpp \([0-9]+\) \[[^\]]+\])");

// The 80 x 24 frame in the 100 x 30 terminal starts at column 10, row 3; the byte cells'
// digits start at column 25 of row 10.
int cellX(int k) { return 25 + 4 * (k % 16); }
int cellY(int k) { return 10 + k / 16; }

// Puts every thread of process `pid` on one core, all but its main thread at idle priority: the
// loop's thread, once an event wakes it, runs at once, before the input thread goes on.
void loopFirstOnOneCore(int pid) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int core = 0;
  while (!CPU_ISSET(core, &allowed)) {
    ++core;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    const int tid = std::stoi(task.path().filename().string());
    ASSERT_EQ(sched_setaffinity(tid, sizeof one, &one), 0);
    const sched_param none{};
    if (tid != pid) {
      ASSERT_EQ(sched_setscheduler(tid, SCHED_IDLE, &none), 0);
    }
  }
}

class InputE2E : public ::testing::Test {
 protected:
  void start(const std::string& sandboxOptions = "") {
    session = std::make_unique<TmuxSession>(sandbox.command(sandboxOptions, ""), sandbox.dir());
    ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();
  }
  void withPci(const std::string& mcfgBaseOption = "") {
    std::vector<uint8_t> header(64, 0);
    header[0] = 0x86;
    header[1] = 0x80;
    sandbox.addPciFunction(kEcamBase, 0, 0, 0, header);
    start("--mcfg " + (mcfgBaseOption.empty() ? sandbox.writeMcfg(kEcamBase) : mcfgBaseOption));
  }
  // Nothing more arrives: what the program did with the keys so far is on the screen.
  void settle() const { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }
  bool shows(const std::string& text) const {
    return session->screen().find(text) != std::string::npos;
  }
  void quit() {
    settle();
    session->keys({"C-c"});
    EXPECT_EQ(session->waitForExit(), 0) << session->screen();
    EXPECT_TRUE(session->terminalRestored());
  }

  SandboxFixture sandbox;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(InputE2E, ABurstIsCutToTheFieldsLimitAsTypingSlowlyIs) {
  start();
  session->burst({"Down", "Enter"});
  ASSERT_TRUE(session->waitFor(" Change the value of 0x00000000")) << session->screen();
  session->burst({"1", "2", "3", "Tab", "Enter"});  // "3" goes past the two characters
  ASSERT_TRUE(session->waitForGone("Change the value")) << session->screen();
  EXPECT_EQ(sandbox.imageByte(0), 0x12);

  session->keys({"PageDown", "F2"});
  ASSERT_TRUE(session->waitFor("0x0000000000000100 ")) << session->screen();
  session->burst({"0000000000000000100", "Tab", "Enter"});  // 19 digits: the last 3 dropped
  EXPECT_TRUE(session->waitFor("  0x00000000  12  01  02")) << session->screen();
  EXPECT_TRUE(session->waitFor("0x0000000000000000 "));
  quit();
}

TEST_F(InputE2E, TypingReplacesTheShownAddressOnBothPages) {
  withPci();
  session->type("1000");
  session->keys({"Tab", "Enter"});
  EXPECT_TRUE(session->waitFor("  0x00001000  10  11  12")) << session->screen();
  EXPECT_TRUE(session->waitFor("0x0000000000001000 "));

  session->keys({"F2", "End", "BSpace"});  // editing keys end the selection: typing inserts
  session->type("7");
  EXPECT_TRUE(session->waitFor("0x0000000000001007")) << session->screen();

  session->keys({"Up", "Up", "Right", "Enter", "F2"});  // the PCI page, its address field
  ASSERT_TRUE(session->waitFor("Address : 0x00080000")) << session->screen();
  session->type("80100");
  session->keys({"Tab", "Enter"});
  EXPECT_TRUE(session->waitFor("  0x00080100  01  02  03")) << session->screen();
  EXPECT_TRUE(session->waitFor("Address : 0x00080100"));
  quit();
}

TEST_F(InputE2E, TheChangeValueDialogDoesTheSameThingAtEveryOpening) {
  start();
  session->keys({"Down", "Enter"});
  ASSERT_TRUE(session->waitFor(" Change the value of 0x00000000")) << session->screen();
  session->type("41");
  session->keys({"Tab", "Tab", "Enter"});  // " Close "
  ASSERT_TRUE(session->waitForGone("Change the value")) << session->screen();

  session->keys({"Right", "Enter"});
  ASSERT_TRUE(session->waitFor(" Change the value of 0x00000001")) << session->screen();
  session->type("41");
  session->keys({"Tab", "Tab", "Enter"});  // " Close " again, not " Submit "
  ASSERT_TRUE(session->waitForGone("Change the value")) << session->screen();
  EXPECT_EQ(sandbox.imageByte(0), 0x00);
  EXPECT_EQ(sandbox.imageByte(1), 0x01);

  session->keys({"Right", "Enter"});
  ASSERT_TRUE(session->waitFor(" Change the value of 0x00000001")) << session->screen();
  session->type("41");
  session->keys({"Down", "Enter"});  // " Submit " is what Down reaches first
  ASSERT_TRUE(session->waitForGone("Change the value")) << session->screen();
  EXPECT_EQ(sandbox.imageByte(1), 0x41);
  quit();
}

TEST_F(InputE2E, KeysInABurstReachTheRebuiltTableAndClicksOnlyWhatWasDrawn) {
  start();
  session->burst({"Down", "Enter"});
  ASSERT_TRUE(session->waitFor(" Change the value of 0x00000000")) << session->screen();
  session->keys({"Tab", "Tab", "Enter"});
  ASSERT_TRUE(session->waitForGone("Change the value")) << session->screen();

  session->keys({"Down"});  // on the byte at 0x10
  session->burst({"PageDown", "Enter"});
  EXPECT_TRUE(session->waitFor(" Change the value of 0x00000110")) << session->screen();
  session->keys({"Tab", "Tab", "Enter"});
  ASSERT_TRUE(session->waitForGone("Change the value")) << session->screen();

  // F5 rebuilds the cells; a click outside the frame before they are drawn opens nothing.
  session->bytes("\x1b[15~" + TmuxSession::click(2, 1));
  settle();
  EXPECT_FALSE(shows("Change the value")) << session->screen();
  session->bytes(TmuxSession::click(cellX(0x05), cellY(0x05)));  // drawn: opens 0x105
  EXPECT_TRUE(session->waitFor(" Change the value of 0x00000105")) << session->screen();
  quit();
}

TEST_F(InputE2E, AWindowThatWrapsOrLiesBeyondTheDeviceLeavesTheMemoryPageUsable) {
  sandbox.addPciFunction(0, 1, 0, 0, std::vector<uint8_t>(64, 0x11));  // a function on bus 1
  const struct {
    uint64_t base;
    bool offered;
  } cases[] = {
      {0xFFFFFFFFFFF00000, false},  // bus 1 wraps past 2^64, to address 0
      {0x7FFFFFFFFFFFF000, false},  // above 4 GiB: more digits than the page's field shows
      {0xEFF00000, true},           // beyond the device, read only when chosen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    start("--mcfg " + sandbox.writeMcfg(c.base));
    session->keys({"PageDown"});
    EXPECT_TRUE(session->waitFor("  0x00000100  01  02  03")) << session->screen();
    EXPECT_EQ(shows(" PCI "), c.offered) << session->screen();
    quit();
  }
  start("--mcfg " + sandbox.writeMcfg(kEcamBase, 59));  // too short for its first entry
  EXPECT_FALSE(shows(" PCI ")) << session->screen();
  quit();

  start("--mcfg " + sandbox.writeMcfg(0xEFF00000));
  session->keys({"Up", "Right"});  // chosen: the window is read, and refused as before
  EXPECT_EQ(session->waitForExit(), 1);
  EXPECT_TRUE(session->terminalRestored());
  EXPECT_TRUE(std::regex_search(session->screen(), kReport)) << session->screen();
}

TEST_F(InputE2E, ChoosingAPageGoesIntoItAndAFifoInTheTreeDoesNotStallStartUp) {
  std::filesystem::create_directories(sandbox.dir() + "/pci/0000:00:02.0");
  ASSERT_EQ(mkfifo((sandbox.dir() + "/pci/0000:00:02.0/vendor").c_str(), 0600), 0);
  withPci();
  session->keys({"Up", "Right", "Enter", "PageDown"});
  EXPECT_TRUE(session->waitFor("  0x00080100  01  02  03")) << session->screen();

  session->keys({"Up", "Up", "Left"});  // the menu, " Memory "
  ASSERT_TRUE(session->waitFor(" * Address : 0x0000000000000000")) << session->screen();
  session->bytes(TmuxSession::click(22, 5));  // a click on " PCI "
  session->keys({"PageDown"});
  EXPECT_TRUE(session->waitFor("  0x00080200  02  03  04")) << session->screen();
  quit();
}

TEST_F(InputE2E, PageDownInTheFunctionListChoosesInABurstWhatItChoosesTypedSlowly) {
  for (uint8_t device = 0; device < 6; ++device) {
    std::vector<uint8_t> header(64, 0);
    header[0] = 0x86;
    header[1] = 0x80;
    header[2] = device;
    sandbox.addPciFunction(kEcamBase, 0, device, 0, header);
  }
  const std::regex kDevice(R"(\* Device : .(\S+))");
  const std::vector<std::string> choose{"Enter", "PageDown", "Enter", "Tab", "Enter"};
  std::string chosen[2];
  for (const bool inABurst : {false, true}) {
    SCOPED_TRACE(inABurst ? "in a burst" : "slowly");
    start("--mcfg " + sandbox.writeMcfg(kEcamBase));
    session->keys({"Up", "Right", "Down", "Enter"});  // the PCI page's device button
    ASSERT_TRUE(session->waitFor(" Select PCI Device")) << session->screen();
    if (inABurst) {
      session->burst(choose);
    } else {
      for (const auto& key : choose) {
        session->keys({key});
        settle();
      }
    }
    ASSERT_TRUE(session->waitForGone(" Select PCI Device")) << session->screen();
    settle();
    std::smatch device;
    const std::string screen = session->screen();
    ASSERT_TRUE(std::regex_search(screen, device, kDevice)) << screen;
    chosen[inABurst ? 1 : 0] = device[1].str();
    quit();
  }
  EXPECT_EQ(chosen[1], chosen[0]);
}

// With the keys on the menu, the page beneath changes before it is drawn: a click in the
// same read was aimed at the page the screen showed, not at the one now chosen.
TEST_F(InputE2E, AClickReadWithAPageChangeOnTheMenuOpensNothingOnTheUndrawnPage) {
  withPci();
  session->keys({"Up", "Right"});  // the menu: the PCI page shown, the keys stay on the menu
  ASSERT_TRUE(session->waitFor(" * Device : ")) << session->screen();
  session->bytes("\x1b[D" + TmuxSession::click(cellX(0x55), cellY(0x55)));  // Left, a click
  ASSERT_TRUE(session->waitFor(" * Address : 0x0000000000000000")) << session->screen();
  settle();
  EXPECT_FALSE(shows("Change the value")) << session->screen();
  quit();
}

// The same where the loop runs as soon as the input thread hands it an event (one core, the
// input thread at idle priority), so it would draw between two events of one read: every event
// of a read is handled before the next frame, whatever runs beside the program.
TEST_F(InputE2E, EventsOfOneReadAreHandledBeforeTheNextFrameWhateverTheLoad) {
  withPci();
  loopFirstOnOneCore(session->programPid(MEMQUILL_BINARY));
  session->keys({"Up", "Right"});
  ASSERT_TRUE(session->waitFor(" * Device : ")) << session->screen();
  for (const char* key : {"\x1b[D", "\x1b[C", "\x1b[D"}) {  // Left, Right, Left
    SCOPED_TRACE(key + 1);
    session->bytes(key + TmuxSession::click(cellX(0x55), cellY(0x55)));
    ASSERT_TRUE(session->waitFor(key[2] == 'D' ? " * Address : " : " * Device : "))
        << session->screen();
    settle();
    ASSERT_FALSE(shows("Change the value")) << session->screen();
  }
  quit();
}

// The pointer passing over the screen (a motion report, no button held) chooses nothing: the
// keys stay on the byte they were on.
TEST_F(InputE2E, ThePointerMovingOverTheScreenLeavesTheKeysWhereTheyWere) {
  const struct {
    const char* over;
    int x, y;
  } cases[] = {{"the menu's PCI entry", 22, 5}, {"the label of the row at 0x30", 15, cellY(0x30)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.over);
    withPci();
    session->keys({"Down"});  // the byte at 0x00
    settle();
    session->bytes("\x1b[<35;" + std::to_string(c.x + 1) + ";" + std::to_string(c.y + 1) + "M");
    settle();
    session->keys({"Enter"});
    EXPECT_TRUE(session->waitFor(" Change the value of 0x00000000")) << session->screen();
    quit();
  }
}

// The selection dialog closed with its list open starts the next opening as it started the
// first: the keys that choose the second function and submit do just that each time.
TEST_F(InputE2E, TheFunctionSelectionDoesTheSameThingAtEveryOpening) {
  sandbox.addPciFunction(kEcamBase, 0, 1, 0, {0xF4, 0x1A, 0x01, 0x10});
  withPci();
  session->keys({"Up", "Right", "Down", "Enter"});  // the PCI page's device button
  ASSERT_TRUE(session->waitFor(" Select PCI Device")) << session->screen();
  session->keys({"Enter", "Down", "Tab", "Tab", "Enter"});  // the list opened, " Close "
  ASSERT_TRUE(session->waitForGone(" Select PCI Device")) << session->screen();

  session->keys({"Enter"});
  ASSERT_TRUE(session->waitFor(" Select PCI Device")) << session->screen();
  session->keys({"Enter", "Down", "Enter", "Tab", "Enter"});  // the second function, " Submit "
  ASSERT_TRUE(session->waitForGone(" Select PCI Device")) << session->screen();
  settle();
  EXPECT_TRUE(shows(" * Device :  00:01:0 ")) << session->screen();
  EXPECT_FALSE(shows("Vendor ID")) << session->screen();
  quit();
}

}  // namespace
