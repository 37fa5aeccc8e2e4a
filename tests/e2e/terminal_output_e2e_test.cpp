// What memquill writes to the terminal, byte by byte, from its very start.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/sandbox_run.hpp"

namespace {

constexpr uint64_t kEcamBase = 0x80000;

class TerminalOutputE2E : public ::testing::Test {
 protected:
  // Starts `command` in a W x H terminal once the capture of its output has begun, so that
  // the capture holds every byte it writes.
  void start(const std::string& command, int width, int height) {
    const std::string go = sandbox.dir() + "/go";
    session = std::make_unique<TmuxSession>(
        "while [ ! -e " + go + " ]; do sleep 0.05; done; " + command, sandbox.dir(), width, height);
    session->captureOutput(outputPath());
    std::ofstream{go};
    ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();
  }
  std::string outputPath() const { return sandbox.dir() + "/output"; }
  std::string output() const {
    std::ifstream file(outputPath(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::string row(int y) const {
    std::istringstream lines(session->screen());
    std::string line;
    for (int i = 0; i <= y; ++i) {
      std::getline(lines, line);
    }
    return line;
  }

  SandboxFixture sandbox;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(TerminalOutputE2E, NoNulByteIsEverWritten) {
  start(sandbox.command("", ""), 100, 30);
  session->keys({"Down", "Right", "PageDown", "Enter"});
  ASSERT_TRUE(session->waitFor("Change the value of 0x00000100")) << session->screen();
  session->resize(80, 24);
  session->keys({"Tab", "Tab", "Enter", "C-l", "F10"});
  EXPECT_EQ(session->waitForExit(), 0);
  const std::string written = output();
  ASSERT_NE(written.find("\x1b[?1049h"), std::string::npos) << "the start was not captured";
  EXPECT_EQ(written.find('\0'), std::string::npos)
      << std::count(written.begin(), written.end(), '\0') << " NULs in " << written.size()
      << " bytes";
}

// Under a locale whose character set is not UTF-8 every screen is drawn in ASCII, with the
// layout of the UTF-8 screens; pasted or typed characters outside ASCII do not change that.
TEST_F(TerminalOutputE2E, NonUtf8LocaleDrawsEveryScreenInAsciiWithTheSameLayout) {
  std::vector<uint8_t> header(64, 0);
  header[0x00] = 0x86;
  header[0x01] = 0x80;
  header[0x0E] = 0x01;  // a bridge: the summary's two columns and their joints
  sandbox.addPciFunction(kEcamBase, 0, 0, 0, header);
  sandbox.addPciFunction(kEcamBase, 0, 3, 0, header);
  start("env -u LC_ALL LANG=C " + sandbox.command("--mcfg " + sandbox.writeMcfg(kEcamBase), ""), 80,
        24);
  const std::string line = "+" + std::string(78, '-') + "+";
  EXPECT_EQ(row(1), line);
  EXPECT_EQ(row(4), " * Address : 0x0000000000000000 [<-'][<][>] [Refresh]");
  EXPECT_EQ(row(7).substr(0, 20), "|  0x00000000  00  0");

  const struct {
    std::vector<std::string> keys;
    const char* shows;
  } steps[] = {
      {{"Down", "Enter"}, "| Change the value of 0x00000000         |"},
      {{"Down", "Right", "Enter"}, " * Address : 0x0000000000000000 [<-'][<][>] [Refresh]"},
      {{"F2", "Up", "Right", "Down"},
       " * Device :  00:00:0   [Summary] | Address : 0x00080000 [<-'][<][>] [Refresh]"},
      {{"Right", "Enter"}, " Subordinate Bus Number : 0x00"},
      {{"Enter", "Left", "Enter"}, "Select PCI Device"},
      {{"Enter"}, "00:03:0"},  // the list, open
  };
  for (const auto& step : steps) {
    session->keys(step.keys);
    EXPECT_TRUE(session->waitFor(step.shows)) << session->screen();
  }
  session->keys({"Enter", "Tab", "Enter"});  // the function, " Submit "
  ASSERT_TRUE(session->waitForGone("Select PCI Device")) << session->screen();
  session->keys({"F2"});
  session->paste("é中1ü");
  session->type("ßx");
  const std::string drawn = session->settled();
  EXPECT_EQ(drawn, session->repainted(outputPath()));
  session->keys({"F10"});
  EXPECT_EQ(session->waitForExit(), 0);

  const std::string written = output();
  ASSERT_NE(written.find("\x1b[?1049h"), std::string::npos) << "the start was not captured";
  const auto outside = std::find_if(written.begin(), written.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  const size_t at = static_cast<size_t>(outside - written.begin());
  EXPECT_TRUE(outside == written.end())
      << "a byte outside ASCII at " << at << " of " << written.size() << ": "
      << written.substr(at < 40 ? 0 : at - 40, 80);
}

}  // namespace
