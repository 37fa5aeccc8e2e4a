// What changed between reads, watching a table, and this run's writes with their undo.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "e2e/sandbox_run.hpp"

namespace {

// A changed unit as capture-pane shows it: bold and underlined.
constexpr const char* kMarked = "\x1b[1;4m";

class ChangesE2E : public ::testing::Test {
 protected:
  void start() {
    session = std::make_unique<TmuxSession>(sandbox.command("", ""), sandbox.dir());
    ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();
  }
  bool attributesShow(const std::string& text) const {
    for (int i = 0; i < 100; ++i) {
      if (session->screenWithAttributes().find(text) != std::string::npos) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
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

TEST_F(ChangesE2E, AByteChangedBehindTheTableIsMarkedAfterF5AndPlainAfterTheNext) {
  start();
  sandbox.setImageByte(0x23, 0xC7);
  session->keys({"F5"});
  ASSERT_TRUE(attributesShow(std::string(kMarked) + "C7")) << session->screenWithAttributes();
  EXPECT_EQ(session->screenWithAttributes().find(std::string(kMarked) + "24"), std::string::npos);
  session->keys({"F5"});
  ASSERT_TRUE(session->waitFor("  0x00000020  20  21  22  C7  24"));
  for (int i = 0; i < 200 && session->screenWithAttributes().find(kMarked) != std::string::npos;
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(session->screenWithAttributes().find(kMarked), std::string::npos)
      << session->screenWithAttributes();
  quit();
}

// A tick comes once a second; the waits leave room for a loaded machine, and no key is
// pressed between the change and its showing: only the watch can have read it.
TEST_F(ChangesE2E, F6ShowsAChangeWithoutAKeyAndReadsNothingOnceStopped) {
  start();
  session->keys({"F6"});
  ASSERT_TRUE(session->waitFor("│  watching    00  01")) << session->screen();
  sandbox.setImageByte(0x31, 0xD4);
  EXPECT_TRUE(session->waitFor("  0x00000030  30  D4  32")) << session->screen();

  session->keys({"F6"});
  ASSERT_TRUE(session->waitForGone("watching")) << session->screen();
  sandbox.setImageByte(0x31, 0xD5);
  EXPECT_FALSE(session->waitFor("  0x00000030  30  D5  32", std::chrono::milliseconds(2500)))
      << session->screen();
  quit();
}

// The watch ticker posts to the loop from a thread of its own while the loop drops and makes
// its way in for a suspend, a resume and the end.
TEST_F(ChangesE2E, AWatchedTableSurvivesCtrlZAndFgAndQuitsAtOnce) {
  session =
      std::make_unique<TmuxSession>("PS1='shell$ ' bash --norc --noprofile -i", sandbox.dir());
  ASSERT_TRUE(session->waitFor("shell$")) << session->screen();
  session->type(sandbox.command("", ""));
  session->keys({"Enter"});
  ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();
  session->keys({"F6"});
  ASSERT_TRUE(session->waitFor("watching")) << session->screen();
  for (int round = 0; round < 3; ++round) {
    session->keys({"C-z"});
    ASSERT_TRUE(session->waitFor("Stopped")) << session->screen();
    session->type("clear; fg");
    session->keys({"Enter"});
    ASSERT_TRUE(session->waitFor("watching")) << session->screen();
  }
  sandbox.setImageByte(0x42, 0xE1);
  EXPECT_TRUE(session->waitFor("  0x00000040  40  41  E1")) << session->screen();
  session->keys({"F10"});
  ASSERT_TRUE(session->waitForGone("memquill v1.0.0")) << session->screen();
  session->type("echo status=$?");
  session->keys({"Enter"});
  EXPECT_TRUE(session->waitFor("status=0")) << session->screen();
}

TEST_F(ChangesE2E, F7ListsAWriteAndUndoesItAfterAsking) {
  start();
  session->keys({"Down", "Down", "Right", "Enter"});  // the byte at 0x11
  ASSERT_TRUE(session->waitFor(" Change the value of 0x00000011")) << session->screen();
  session->type("5a");
  session->keys({"Tab", "Enter"});
  ASSERT_TRUE(session->waitForGone("Change the value")) << session->screen();
  ASSERT_EQ(sandbox.imageByte(0x11), 0x5A);

  session->keys({"F7"});
  ASSERT_TRUE(session->waitFor("0x00000011  8-bit 11 -> 5A")) << session->screen();
  session->keys({"Left", "Enter"});  // " Undo last "
  ASSERT_TRUE(session->waitFor(" Write 0x11 back to 0x00000011 (8-bit)?")) << session->screen();
  EXPECT_EQ(sandbox.imageByte(0x11), 0x5A);  // nothing before the answer
  session->keys({"Left", "Enter"});          // " Undo "
  ASSERT_TRUE(session->waitFor("0x00000011  8-bit 5A -> 11 undo")) << session->screen();
  EXPECT_TRUE(session->waitFor("0x00000011  8-bit 11 -> 5A undone"));
  EXPECT_EQ(sandbox.imageByte(0x11), 0x11);
  session->keys({"Escape"});
  ASSERT_TRUE(session->waitForGone("Writes of this run")) << session->screen();
  EXPECT_TRUE(session->waitFor(" 11  12  13  14")) << session->screen();
  quit();
}

}  // namespace
