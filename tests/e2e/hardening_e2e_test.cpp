#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/sandbox_run.hpp"

namespace {

const std::regex kReport(R"(Error at line [0-9]+, file src/[a-z_/]+\.cpp \([0-9]+\) \[[^\]]+\])");

class HardeningE2E : public ::testing::Test {
 protected:
  void start(const std::string& sandboxOptions = "") {
    session = std::make_unique<TmuxSession>(sandbox.command(sandboxOptions, ""), sandbox.dir());
    ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();
  }

  SandboxFixture sandbox;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(HardeningE2E, PageThatFaultsWhenTouchedEndsWithTheReport) {
  start();
  session->keys({"F2", "End"});
  for (int i = 0; i < 17; ++i) {
    session->keys({"BSpace"});
  }
  session->type("100000");  // past the end of the 1 MiB image: maps, then faults
  session->keys({"Tab", "Enter"});
  EXPECT_EQ(session->waitForExit(), 1);
  EXPECT_TRUE(session->terminalRestored());
  EXPECT_NE(session->screen().find("Error at line "), std::string::npos);
  EXPECT_NE(session->screen().find(", file src/dataview.cpp (14) [Bad address]"), std::string::npos)
      << session->screen();
}

// In a terminal smaller than the frame a notice takes its place, and no key, click or paste
// acts (Enter would open the change-value dialog); the frame comes back as it was.
TEST_F(HardeningE2E, SmallTerminalShowsTheNoticeActsOnNothingAndGrowingShowsTheFrameAsItWas) {
  start();
  const std::string output = sandbox.dir() + "/output";
  session->captureOutput(output);
  session->keys({"Down", "Right"});  // the byte at 1 has the focus
  const std::string before = session->settled();
  const std::pair<int, int> sizes[] = {{20, 8}, {79, 30}, {100, 23}};
  for (const auto& [width, height] : sizes) {
    const std::string size = std::to_string(width) + " × " + std::to_string(height);
    session->resize(width, height);
    ASSERT_TRUE(session->waitFor("This one is " + size + ".")) << session->screen();
    EXPECT_TRUE(session->waitFor("80 × 24.")) << session->screen();
    session->keys({"Enter", "PageDown", "F5", "F2", "Tab", "Right", "7", "Escape"});
    session->bytes(TmuxSession::click(20, 9));
    session->bytes(TmuxSession::drag(0, 0, 15, 5));
    session->paste("100");
    // Ctrl-L comes after them all: once its repaint is written, they have all been read.
    EXPECT_NE(session->repainted(output).find("This one is " + size + "."), std::string::npos)
        << size;
    session->resize(100, 30);
    EXPECT_EQ(session->settled(), before) << "back from " << size;
  }
  session->resize(20, 8);
  ASSERT_TRUE(session->waitFor("This one is 20 × 8.")) << session->screen();
  session->keys({"F10"});
  EXPECT_EQ(session->waitForExit(), 0);
}

// Shrunk with the change-value dialog open: the dialog is cut off, so its Submit must not act.
TEST_F(HardeningE2E, SmallTerminalNeverSubmitsTheDialogItCutOff) {
  start();
  const std::string output = sandbox.dir() + "/output";
  session->captureOutput(output);
  session->keys({"Down", "Enter"});
  ASSERT_TRUE(session->waitFor("Change the value of 0x00000000")) << session->screen();
  session->type("5A");
  ASSERT_TRUE(session->waitFor("Value : 0x5A")) << session->screen();
  session->resize(20, 8);
  EXPECT_TRUE(session->waitFor("This one is 20 × 8.")) << session->screen();
  session->keys({"Tab", "Enter"});             // Submit's keys
  session->bytes(TmuxSession::click(43, 16));  // and a click where it stands at 100 x 30
  session->repainted(output);
  EXPECT_EQ(sandbox.imageByte(0), 0x00);

  session->resize(100, 30);
  EXPECT_TRUE(session->waitFor("Change the value of 0x00000000")) << session->screen();
  EXPECT_TRUE(session->waitFor("Value : 0x5A")) << session->screen();
  session->keys({"C-c"});
  EXPECT_EQ(session->waitForExit(), 0);
  EXPECT_EQ(sandbox.imageByte(0), 0x00);
}

TEST_F(HardeningE2E, IdleScreenUsesUnderOnePercentOfACore) {
#ifdef MEMQUILL_SANITIZED
  GTEST_SKIP() << "the sanitizers' own work is not the program's";
#endif
  start();
  const int pid = session->programPid(MEMQUILL_BINARY);
  ASSERT_GT(pid, 0);
  auto cpuTicks = [pid] {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i) {
      if (i == 14 || i == 15) {  // utime, stime
        ticks += std::stol(field);
      }
    }
    return ticks;
  };
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long before = cpuTicks();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const long used = cpuTicks() - before;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  EXPECT_LT(used * 100, ticksPerSecond * 10) << used << " ticks in 10 s";
  session->keys({"C-c"});
  EXPECT_EQ(session->waitForExit(), 0);
}

// What the change-value dialog shows on a settled screen, byte by byte: its title's address
// and the bytes its field's hex digits stand for, little-endian, at each unit width the
// address is aligned to (the table's width is behind the dialog).
struct ShownWrite {
  uint64_t address;
  int value;
  bool operator<(const ShownWrite& other) const {
    return address != other.address ? address < other.address : value < other.value;
  }
};

std::vector<ShownWrite> shownWrites(const std::string& screen) {
  static const std::regex title(R"(Change the value of 0x([0-9A-F]+))");
  static const std::regex field(R"(Value : 0x([0-9A-Fa-f]{1,16}))");
  std::smatch address;
  std::smatch value;
  if (!std::regex_search(screen, address, title) || !std::regex_search(screen, value, field)) {
    return {};
  }
  const uint64_t at = std::stoull(address[1].str(), nullptr, 16);
  const uint64_t written = std::stoull(value[1].str(), nullptr, 16);
  std::vector<ShownWrite> writes;
  for (const uint64_t width : {1, 2, 4, 8}) {
    if (at % width != 0 || value[1].str().size() > 2 * width) {
      continue;
    }
    for (uint64_t i = 0; i < width; ++i) {
      writes.push_back({at + i, static_cast<int>((written >> (8 * i)) & 0xFF)});
    }
  }
  return writes;
}

// Random keys, bursts, text, pastes, clicks, drags, resizes and modified function keys for a
// fixed number of events: the program must stay up (or end with the fatal report on a restored
// terminal), and every byte that changes in the image must be one a settled screen showed in
// the change-value dialog (address and value) just before a key or click that could submit.
// If it stays up, its last screen must be what a full repaint draws.
TEST_F(HardeningE2E, MonkeyWritesOnlyWhatTheDialogShowed) {
  const char* seedText = std::getenv("MEMQUILL_MONKEY_SEED");
  const unsigned seed = seedText != nullptr ? std::stoul(seedText) : 20261212;
  SCOPED_TRACE("replay with MEMQUILL_MONKEY_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  auto pick = [&random](int count) {
    return std::uniform_int_distribution<int>(0, count - 1)(random);
  };
  auto anyOf = [&pick](const std::vector<std::string>& list) {
    return list[static_cast<size_t>(pick(static_cast<int>(list.size())))];
  };
  auto text = [&pick](const std::string& alphabet, int longest) {
    std::string typed;
    for (int i = pick(longest) + 1; i > 0; --i) {
      typed += alphabet[static_cast<size_t>(pick(static_cast<int>(alphabet.size())))];
    }
    return typed;
  };

  const uint64_t ecamBase = 0x80000;
  std::vector<uint8_t> header(64, 0);
  header[0] = 0x86;
  header[1] = 0x80;
  sandbox.addPciFunction(ecamBase, 0, 0, 0, header);
  header[0x0E] = 0x01;
  sandbox.addPciFunction(ecamBase, 0, 3, 0, header);
  std::ifstream original(sandbox.imagePath(), std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(original)), {});
  start("--mcfg " + sandbox.writeMcfg(ecamBase));
  const std::string output = sandbox.dir() + "/output";
  session->captureOutput(output);

  // Keys that cannot press a button, for bursts; Enter and clicks go one at a time.
  const std::vector<std::string> moves = {"PageUp", "PageDown", "F2",   "F3",   "F5",    "F6",
                                          "Tab",    "BTab",     "Up",   "Down", "Left",  "Right",
                                          "BSpace", "End",      "Home", "DC",   "Escape"};
  const std::string printable = [] {
    std::string all;
    for (char c = ' '; c <= '~'; ++c) {
      all += c;
    }
    return all;
  }();
  const std::vector<std::string> oddKeys = {"\x1b[1;5R",     "\x1b[1;2R", "\x1b[1;3R",
                                            "\x1b[999;999R", "\x1b[M !!", "\x1b[M#\x30\x2b",
                                            "\x1b[1;5P",     "\x1b[15;2~"};
  // Line noise and replies: lone paste markers, escape sequences the program does not know.
  const std::vector<std::string> strays = {
      "\x1b[200~",           "\x1b[201~",        "\x1b\x1b[A",
      "\x1b\x1bOP",          "\x1bO5P",          "\x1b[?1;2c",
      "\x1b]11;rgb:0/0/0\a", "\x1bP1$r0m\x1b\\", "\x1b_Gi=1;OK\x1b\\",
      "\x1b^note\x1b\\",     "\x1bXnote\x1b\\",  "\x1b]0;cut short"};
  const std::vector<std::pair<int, int>> sizes = {{100, 30}, {100, 30}, {80, 24}, {120, 40}};
  std::set<ShownWrite> shown;
  // Before anything that could submit: let the screen settle and note what the dialog shows.
  auto noteDialog = [this, &shown] {
    std::string screen = session->screen();
    for (int tries = 0; tries < 10; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      const std::string again = session->screen();
      if (again == screen) {
        break;
      }
      screen = again;
    }
    for (const ShownWrite& write : shownWrites(screen)) {
      shown.insert(write);
    }
  };

  bool ended = false;
  int event = 0;
  for (; event < 300 && !ended; ++event) {
    const int kind = pick(20);
    if (kind < 6) {
      session->keys({anyOf(moves)});
    } else if (kind < 9) {
      noteDialog();
      session->keys({"Enter"});
    } else if (kind < 11) {
      std::vector<std::string> burst;
      for (int i = pick(5) + 2; i > 0; --i) {
        // No "f": tmux would take "f10" for the key F10, which quits.
        burst.push_back(pick(3) == 0 ? text("0123456789abcde", 3) : anyOf(moves));
      }
      session->burst(burst);
    } else if (kind < 14) {
      session->type(pick(2) == 0 ? text("0123456789abcdefABCDEF", 5) : text(printable, 30));
    } else if (kind < 15) {
      // A paste may hold keys: they must stay text.
      std::string pasted = text("0123456789abcdef\t\r\x1b\x7f ", 8);
      session->bytes("\x1b[200~" + pasted + "\x1b[201~");
    } else if (kind < 18) {
      noteDialog();
      const int k = pick(256);
      const std::vector<std::pair<int, int>> targets = {
          {25 + 4 * (k % 16), 10 + k / 16},  // a byte cell
          {pick(100), pick(30)},             // anywhere, the frame's outside included
          {40 + pick(20), 12 + pick(8)},     // where a dialog's buttons stand
      };
      const auto& at = targets[static_cast<size_t>(pick(3))];
      // Drags too, and clicks on the title: what no control takes must leave no mark.
      if (pick(3) == 0) {
        session->bytes(TmuxSession::drag(at.first, at.second, pick(100), pick(30)));
      } else {
        session->bytes(TmuxSession::click(at.first, pick(4) == 0 ? pick(4) : at.second));
      }
    } else if (kind < 19) {
      session->bytes(pick(2) == 0 ? anyOf(oddKeys) : anyOf(strays));
    } else {
      const auto& size = sizes[static_cast<size_t>(pick(static_cast<int>(sizes.size())))];
      session->resize(size.first, size.second);
    }
    ended = session->waitForExit(std::chrono::milliseconds(0)) != -1;
  }

  std::cout << "monkey seed " << seed << ": " << event << " events, " << shown.size()
            << " shown writes" << (ended ? ", ended by a fatal report" : "") << "\n";
  if (ended) {
    // Only a fatal report may end it: a typed address past the image faults.
    EXPECT_EQ(session->waitForExit(), 1);
    EXPECT_TRUE(session->terminalRestored());
    EXPECT_TRUE(std::regex_search(session->screen(), kReport)) << session->screen();
  } else {
    // A random Escape may have left the input parser inside an escape sequence, which eats
    // the next key, or a lone paste marker may hold the keys for a second; let them time out.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    // Whatever came, the screen is what a full repaint draws.
    const std::string drawn = session->settled();
    EXPECT_EQ(drawn, session->repainted(output));
    session->keys({"C-c"});
    EXPECT_EQ(session->waitForExit(), 0) << session->screen();
    EXPECT_TRUE(session->terminalRestored());
  }
  std::ifstream changed(sandbox.imagePath(), std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(changed)), {});
  ASSERT_EQ(after.size(), before.size());
  for (size_t a = 0; a < before.size(); ++a) {
    if (before[a] != after[a]) {
      const ShownWrite write{a, static_cast<uint8_t>(after[a])};
      EXPECT_EQ(shown.count(write), 1u)
          << "byte 0x" << std::hex << a << " became 0x" << write.value << " unseen";
    }
  }
}

}  // namespace
