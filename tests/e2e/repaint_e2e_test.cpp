// Frames send only the cells that changed: after every step of a session the screen, with its
// attributes, must be exactly what a full repaint (Ctrl-L) draws.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/sandbox_run.hpp"

namespace {

constexpr uint64_t kEcamBase = 0x80000;

std::vector<uint8_t> bridgeHeader() {
  std::vector<uint8_t> header(64, 0);
  header[0x00] = 0xF4;  // vendor 1AF4, device 1001
  header[0x01] = 0x1A;
  header[0x02] = 0x01;
  header[0x03] = 0x10;
  header[0x0E] = 0x01;  // a bridge: the summary's full-height layout
  header[0x19] = 0x01;
  header[0x1A] = 0x02;
  return header;
}

class RepaintE2E : public ::testing::Test {
 protected:
  void start(const std::string& sandboxOptions = "") {
    session =
        std::make_unique<TmuxSession>(sandbox.command(sandboxOptions, ""), sandbox.dir(), 80, 24);
    session->captureOutput(outputPath());
    ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();
  }
  std::string outputPath() const { return sandbox.dir() + "/output"; }
  // The screen after `step`, compared with the screen Ctrl-L draws from scratch.
  void expectRepaintEquals(const std::string& step) {
    const std::string drawn = session->settled();
    EXPECT_EQ(drawn, session->repainted(outputPath())) << "after " << step;
  }
  void play(const std::vector<std::vector<std::string>>& steps) {
    for (const auto& keys : steps) {
      session->keys(keys);
      std::string step;
      for (const auto& key : keys) {
        step += key + " ";
      }
      expectRepaintEquals(step);
    }
  }
  void quit() {
    session->keys({"C-c"});
    EXPECT_EQ(session->waitForExit(), 0);
  }

  SandboxFixture sandbox;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(RepaintE2E, MemoryPageSessionWithDialogsEqualsAFullRepaintAtEveryStep) {
  start();
  expectRepaintEquals("the first frame");
  play({
      {"Down"},  // the focus leaves the field for the table
      {"Right"},
      {"Right", "Down"},
      {"PageDown"},  // every byte of the table changes
      {"PageDown"},
      {"PageUp"},
      {"F5"},     // nothing changes
      {"Enter"},  // the change-value dialog over the table
      {"Down"},   // its Submit button
      {"Enter"},  // an empty value: the message dialog takes its place
      {"Enter"},  // closed: the table again
      {"F2", "End", "BSpace", "BSpace"},
      {"1"},
      {"Tab", "Enter"},  // move to the typed address
      {"Up"},
  });
  quit();
}

TEST_F(RepaintE2E, BurstsClicksAndResizeWithADialogOpenEqualAFullRepaint) {
  start();
  session->burst({"Down", "PageDown", "Right", "Right", "PageDown", "Down", "PageUp"});
  expectRepaintEquals("a burst of moves");
  session->bytes(TmuxSession::click(20, 9));  // a byte of the table: its dialog opens
  expectRepaintEquals("a click on a byte");
  session->resize(100, 30);
  ASSERT_TRUE(session->waitFor("                    memquill v1.0.0"));
  expectRepaintEquals("a resize with the dialog open");
  session->resize(80, 24);
  expectRepaintEquals("a resize back");
  session->burst({"Down", "Right", "Enter"});  // its Close button
  ASSERT_TRUE(session->waitForGone("Change the value"));
  expectRepaintEquals("the dialog closed");
  quit();
}

// A click or a drag that no control takes (on the title, beside a dialog) must not leave the
// library's text selection on the screen: a full repaint does not draw it.
TEST_F(RepaintE2E, ClicksAndDragsEqualAFullRepaint) {
  start();
  const struct {
    const char* step;
    std::string mouse;
  } steps[] = {
      {"a click on the title", TmuxSession::click(40, 0)},
      {"a drag along the title", TmuxSession::drag(33, 0, 45, 0)},
      {"a drag from the title into the table", TmuxSession::drag(10, 0, 30, 12)},
      {"a click on a byte", TmuxSession::click(20, 9)},  // its dialog opens
      {"a click on a byte beside the dialog", TmuxSession::click(71, 18)},
      {"a drag over the table beside the dialog", TmuxSession::drag(63, 17, 75, 20)},
      {"a click on the dialog's title", TmuxSession::click(25, 8)},
      {"a drag over the dialog", TmuxSession::drag(20, 10, 50, 13)},
  };
  for (const auto& step : steps) {
    session->bytes(step.mouse);
    expectRepaintEquals(step.step);
  }
  session->burst({"Down", "Right", "Enter"});  // its Close button
  ASSERT_TRUE(session->waitForGone("Change the value"));
  session->bytes(TmuxSession::drag(5, 10, 40, 12));  // from a row label over the bytes
  expectRepaintEquals("a drag from a row label");
  quit();
}

TEST_F(RepaintE2E, PciDialogsAndTheBridgeSummaryEqualAFullRepaint) {
  sandbox.addPciFunction(kEcamBase, 0, 0, 0, bridgeHeader());
  start("--mcfg " + sandbox.writeMcfg(kEcamBase));
  session->keys({"Up", "Right", "Down"});  // the menu, its PCI entry, the device button
  ASSERT_TRUE(session->waitFor("  0x00080000  F4  1A  01  10")) << session->screen();
  expectRepaintEquals("the PCI page");
  session->keys({"Right", "Enter"});  // "Summary"
  ASSERT_TRUE(session->waitFor(" Subordinate Bus Number : 0x02")) << session->screen();
  expectRepaintEquals("the bridge summary");
  session->keys({"Enter"});
  ASSERT_TRUE(session->waitForGone("Vendor ID")) << session->screen();
  expectRepaintEquals("the summary closed");
  session->keys({"Left", "Enter"});  // the device button: the selection dialog
  ASSERT_TRUE(session->waitFor(" Select PCI Device")) << session->screen();
  expectRepaintEquals("the selection dialog");
  session->keys({"Enter"});  // its list drops down
  expectRepaintEquals("the list");
  session->keys({"Enter", "Tab", "Enter"});  // the function, " Submit "
  ASSERT_TRUE(session->waitForGone(" Select PCI Device")) << session->screen();
  expectRepaintEquals("the selection dialog closed");
  quit();
}

}  // namespace
