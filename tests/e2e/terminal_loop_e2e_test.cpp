#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/sandbox_run.hpp"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The 80 x 24 frame centred in the 100 x 30 pane: a byte's cell in the table's first row.
constexpr int kFrameLeft = 10;
constexpr int kFrameTop = 3;
int byteColumn(int offset) { return kFrameLeft + 15 + 4 * offset; }
constexpr int kFirstRow = kFrameTop + 7;

const std::string kShellModes = "alternate=0 mouse=0 wrap=1";
const std::string kScreenModes = "alternate=1 mouse=1 wrap=0";

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class TerminalLoopE2E : public ::testing::Test {
 protected:
  void start(const std::string& prefix = "", const std::string& suffix = "") {
    session =
        std::make_unique<TmuxSession>(prefix + sandbox.command("", "") + suffix, sandbox.dir());
    ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();
  }

  SandboxFixture sandbox;
  std::unique_ptr<TmuxSession> session;
};

// xterm sends Ctrl-, Alt- and Shift-F3 in the form of a cursor-position report. The
// full-screen loop never asks for one, so none may move where later clicks land.
TEST_F(TerminalLoopE2E, ModifiedF3AndStrayCursorReportsLeaveClicksWhereTheyAre) {
  const std::vector<std::string> before = {"", "\x1b[1;5R", "\x1b[1;3R", "\x1b[1;2R",
                                           "\x1b[999;999R"};
  for (const auto& keys : before) {
    SCOPED_TRACE("keys before the click: ESC" + (keys.empty() ? "" : keys.substr(1)));
    start();
    if (!keys.empty()) {
      session->bytes(keys);
    }
    session->bytes(TmuxSession::click(byteColumn(5), kFirstRow));
    EXPECT_TRUE(session->waitFor("Change the value of 0x00000005")) << session->screen();
    session->keys({"C-c"});
    EXPECT_EQ(session->waitForExit(), 0);
  }
}

// A terminal without the SGR form reports a click as ESC [ M and three bytes; they are not
// keys, and none of them may reach the address field.
TEST_F(TerminalLoopE2E, X10MouseReportIsDroppedNotTyped) {
  start();
  session->keys({"F2", "End"});
  for (int i = 0; i < 17; ++i) {
    session->keys({"BSpace"});
  }
  session->bytes("\x1b[M#41");  // a release at column 20, row 17, as an X10 report
  session->type("100");
  session->keys({"Tab", "Enter"});
  EXPECT_TRUE(session->waitFor("  0x000001F0  ")) << session->screen();
  EXPECT_EQ(session->screen().find("#41"), std::string::npos) << session->screen();
}

// A paste's Tab and Return must not press " Submit ": the raw bracketed bytes, and a real
// paste, which the terminal brackets only if the program turned bracketed paste on.
TEST_F(TerminalLoopE2E, PasteInTheChangeValueDialogWritesNothing) {
  struct PasteCase {
    const char* name;
    void (TmuxSession::*send)(const std::string&) const;
    const char* text;
  };
  const PasteCase cases[] = {
      {"bracketed bytes", &TmuxSession::bytes, "\x1b[200~4\t\r\x1b[201~"},
      {"terminal paste", &TmuxSession::paste, "4\t\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    session->keys({"Down", "Enter"});
    ASSERT_TRUE(session->waitFor("Change the value of 0x00000000")) << session->screen();
    ((*session).*c.send)(c.text);
    EXPECT_TRUE(session->waitFor("Value : 0x4")) << session->screen();
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_NE(session->screen().find("Change the value of 0x00000000"), std::string::npos)
        << session->screen();
    EXPECT_EQ(sandbox.imageByte(0), 0x00);
    session->keys({"C-c"});
    EXPECT_EQ(session->waitForExit(), 0);
    EXPECT_EQ(sandbox.imageByte(0), 0x00);
  }
}

// A paste's begin marker without its end (line noise on a serial console can make one) holds
// the keys for a second at most, however fast keys keep coming: then F10 and Ctrl-C act again.
// No key pressed meanwhile is typed.
TEST_F(TerminalLoopE2E, LonePasteMarkerHoldsTheKeysForASecondAtMost) {
  for (const char* quit : {"F10", "C-c"}) {
    SCOPED_TRACE(quit);
    start();
    session->bytes("\x1b[200~");
    for (int i = 0; i < 10 && session->waitForExit(milliseconds(200)) == -1; ++i) {
      session->keys({quit});
      ASSERT_EQ(session->screen().find("[21~"), std::string::npos) << session->screen();
    }
    EXPECT_EQ(session->waitForExit(), 0) << session->screen();
    EXPECT_TRUE(session->terminalRestored());
  }
}

// Escape sequences the program does not know, however they end or are cut short, are dropped
// whole: none of their bytes reaches the focused field, and the key after them acts.
TEST_F(TerminalLoopE2E, UnknownEscapeSequencesAreNeverTyped) {
  const struct {
    const char* name;
    const char* bytes;
  } cases[] = {
      {"Alt-Up in rxvt (ESC before CSI)", "\x1b\x1b[A"},
      {"Alt-F1 (ESC before SS3)", "\x1b\x1bOP"},
      {"SS3 with parameters (Ctrl-F1)", "\x1bO5P"},
      {"APC (a terminal's graphics reply)", "\x1b_Gi=1;OK\x1b\\"},
      {"OSC ended by BEL", "\x1b]11;rgb:0000/0000/0000\a"},
      {"DCS", "\x1bP1$r0m\x1b\\"},
      {"PM", "\x1b^note\x1b\\"},
      {"SOS", "\x1bXnote\x1b\\"},
      {"a CSI cut short by End", "\x1b[2\x1b[F"},
      {"an APC cut short by End", "\x1b_Gi=1\x1b[F"},
      {"a character cut short by End", "\xc3\x1b[F"},
  };
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session->keys({"F5"});  // the address shown again, selected: the next key replaces it
    session->type("1");
    session->bytes(c.bytes);
    session->type("2");
    ASSERT_TRUE(session->waitFor("Address : 0x12 ")) << session->screen();
  }
  session->keys({"C-c"});
  EXPECT_EQ(session->waitForExit(), 0);
}

// A paste is one piece of text, cut to what the field takes: a megabyte pasted into the address
// field leaves its first 16 characters there, and the keys after it act at once.
TEST_F(TerminalLoopE2E, LargePasteIsOnePieceOfTextCutToTheField) {
  start();
  session->paste("0000000000000100" + std::string(1 << 20, '7'));
  session->keys({"Tab", "Enter"});
  EXPECT_TRUE(session->waitFor("  0x00000100  01  02  03")) << session->screen();
  EXPECT_TRUE(session->waitFor("Address : 0x0000000000000100 ")) << session->screen();
  session->keys({"C-c"});
  EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(TerminalLoopE2E, EndOfInputEndsTheLoopWithStatusZero) {
  session = std::make_unique<TmuxSession>(sandbox.command("", "") + " </dev/null", sandbox.dir());
  EXPECT_EQ(session->waitForExit(), 0) << session->screen();
  EXPECT_TRUE(session->terminalRestored());
  EXPECT_EQ(session->paneModes(), kShellModes);
}

// The terminal goes away (its master side closes) while SIGHUP is ignored, as under nohup:
// reading it gives end of file, which must end the loop instead of spinning on it.
TEST_F(TerminalLoopE2E, TerminalThatIsGoneUnderNohupEndsTheLoopWithStatusZero) {
  winsize size = {};
  size.ws_col = 100;
  size.ws_row = 30;
  int master = -1;
  const std::string command = sandbox.command("", "");
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGHUP, SIG_IGN);
    setenv("TERM", "xterm-256color", 1);
    execl("/bin/bash", "bash", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  const auto end = std::chrono::steady_clock::now() + seconds(10);
  while (shown.find("0x000000F0") == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd ready = {master, POLLIN, 0};
    char buffer[4096];
    ssize_t length = 0;
    if (poll(&ready, 1, 100) == 1 && (length = read(master, buffer, sizeof buffer)) > 0) {
      shown.append(buffer, static_cast<size_t>(length));
    }
  }
  EXPECT_NE(shown.find("0x000000F0"), std::string::npos);
  close(master);

  int status = 0;
  pid_t ended = 0;
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  if (ended != child) {
    kill(-child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "still running 10 s after its terminal went away";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// `memquill | head -c 100`: writing the screen to a closed pipe ends it by SIGPIPE, with the
// terminal it reads keys from back in its old mode.
TEST_F(TerminalLoopE2E, ClosedOutputPipeEndsBySigpipeWithTheTerminalRestored) {
  session = std::make_unique<TmuxSession>(
      "set -o pipefail; " + sandbox.command("", "") + " | head -c 100 >/dev/null", sandbox.dir());
  int status = -1;
  for (int i = 0; i < 50 && status == -1; ++i) {
    session->keys({"PageDown"});  // each key draws a frame into the closed pipe
    status = session->waitForExit(milliseconds(200));
  }
  EXPECT_EQ(status, 128 + SIGPIPE);
  EXPECT_TRUE(session->terminalRestored());
  EXPECT_EQ(session->paneModes(), kShellModes);
}

struct ExitCase {
  const char* name;
  int signal;        // sent to the program, or 0
  const char* keys;  // pressed instead, or null
  int status;
};

// A signal's end, as the shell reports it.
ExitCase bySignal(const char* name, int signal) { return {name, signal, nullptr, 128 + signal}; }

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

std::string exitCaseName(const ::testing::TestParamInfo<ExitCase>& info) { return info.param.name; }

class TerminalLoopExitE2E : public TerminalLoopE2E,
                            public ::testing::WithParamInterface<ExitCase> {};

// Every way out leaves the shell its terminal: cooked mode, the normal screen, no mouse
// reporting, autowrap on; a signal's end shows in the status as the shell reports it.
TEST_P(TerminalLoopExitE2E, RestoresTheTerminalAndReportsTheStatus) {
  const ExitCase& c = GetParam();
  start("ulimit -c 0; ");
  if (c.keys != nullptr) {
    session->keys({c.keys});
  } else {
    const int pid = session->programPid(MEMQUILL_BINARY);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, c.signal), 0);
  }
  int status = c.status;
#ifdef MEMQUILL_SANITIZED
  // The sanitizers' fault handler was there first, so it takes these after the terminal is
  // restored: it reports and exits 1.
  if (c.signal == SIGBUS || c.signal == SIGSEGV || c.signal == SIGFPE) {
    status = 1;
  }
#endif
  EXPECT_EQ(session->waitForExit(), status) << session->screen();
  EXPECT_TRUE(session->terminalRestored());
  EXPECT_EQ(session->paneModes(), kShellModes);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TerminalLoopExitE2E,
                         ::testing::Values(ExitCase{"F10", 0, "F10", 0},
                                           ExitCase{"CtrlC", 0, "C-c", 0}, bySignal("HUP", SIGHUP),
                                           bySignal("INT", SIGINT), bySignal("QUIT", SIGQUIT),
                                           bySignal("TERM", SIGTERM), bySignal("PIPE", SIGPIPE),
                                           bySignal("ALRM", SIGALRM), bySignal("USR1", SIGUSR1),
                                           bySignal("USR2", SIGUSR2), bySignal("XCPU", SIGXCPU),
                                           bySignal("XFSZ", SIGXFSZ), bySignal("VTALRM", SIGVTALRM),
                                           bySignal("PROF", SIGPROF), bySignal("BUS", SIGBUS),
                                           bySignal("SEGV", SIGSEGV), bySignal("ILL", SIGILL),
                                           bySignal("FPE", SIGFPE), bySignal("ABRT", SIGABRT)),
                         exitCaseName);

// Ctrl-Z from an interactive shell, through the sandbox's wrapper: the shell gets its
// prompt and its terminal back, and `fg` brings the whole screen again.
TEST_F(TerminalLoopE2E, CtrlZSuspendsToTheShellAndFgRedrawsTheWholeScreen) {
  const std::string dir = sandbox.dir();
  session = std::make_unique<TmuxSession>("PS1='shell$ ' bash --norc --noprofile -i", dir);
  ASSERT_TRUE(session->waitFor("shell$")) << session->screen();
  session->type("stty -g > " + dir + "/stty.shell; " + sandbox.command("", ""));
  session->keys({"Enter"});
  ASSERT_TRUE(session->waitFor("0x000000F0")) << session->screen();

  session->keys({"C-z"});
  ASSERT_TRUE(session->waitFor("Stopped")) << session->screen();
  EXPECT_EQ(session->paneModes(), kShellModes);
  session->type("stty -g > " + dir + "/stty.stopped; echo stopped-$((1 + 1))");
  session->keys({"Enter"});
  ASSERT_TRUE(session->waitFor("stopped-2")) << session->screen();
  EXPECT_EQ(readFile(dir + "/stty.stopped"), readFile(dir + "/stty.shell"));

  session->type("fg");
  session->keys({"Enter"});
  EXPECT_TRUE(session->waitFor("  0x000000F0  F0  F1")) << session->screen();
  const std::string screen = session->screen();
  EXPECT_NE(screen.find("memquill v1.0.0"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Memory "), std::string::npos) << screen;
  EXPECT_NE(screen.find("  0x00000000  00  01  02"), std::string::npos) << screen;
  EXPECT_EQ(session->paneModes(), kScreenModes);

  session->keys({"F10"});
  ASSERT_TRUE(session->waitForGone("memquill v1.0.0")) << session->screen();
  session->type("echo status=$?");
  session->keys({"Enter"});
  EXPECT_TRUE(session->waitFor("status=0")) << session->screen();
  session->type("stty -g > " + dir + "/stty.end; echo end-$((1 + 1))");
  session->keys({"Enter"});
  ASSERT_TRUE(session->waitFor("end-2")) << session->screen();
  EXPECT_EQ(readFile(dir + "/stty.end"), readFile(dir + "/stty.shell"));
  EXPECT_EQ(session->paneModes(), kShellModes);
}

}  // namespace
