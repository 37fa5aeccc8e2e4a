/*
 * Runs the program through the sandbox with given sandbox options and arguments, and compares its
 * exit status, standard output and standard error exactly against each case. The first test shows
 * that -v answers before the root check and before any later bad option. A bad option placed first
 * fails before -v is reached. The second test prefixes an env command to control TERM and shows
 * that the terminal check comes only after the root and memory-device checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "e2e/sandbox_run.hpp"

namespace {

// Goes to standard output with status 0 whenever -v comes before any bad option, even when run as
// nobody.
constexpr const char* kVersionText =
    "\nmemquill v1.0.0\nWritten by the memquill developers.\nHome page: https://memquill.org\n\n";
// Shown for any run as nobody without -v, whatever else is passed: no arguments, -r, or a file
// name.
constexpr const char* kRootMessage = "[ERROR] memquill must be run with root privileges.\n";
constexpr const char* kDeviceMessage =
    "[ERROR] Either /dev/mem or /dev/kmem doesn't exist.\n"
    "Please check if the kernel was configured with 'device mem'.\n";

// Both an unset TERM and an empty TERM give this text, while a TERM that is set but unusable is
// named in its own message.
constexpr const char* kNoTermMessage =
    "[ERROR] memquill needs a terminal that can address the cursor; TERM is not set.\n";

struct StartUpCase {
  const char* name;
  const char* sandboxOptions;
  const char* args;
  int status;
  const char* out;
  const char* err;  // a prefix is enough for the option parser's own diagnostic
};

TEST(StartUp, OptionsPrivilegesAndTheMemoryDevice) {
  // "-v -x" succeeds but "-x -v" fails: options are acted on left to right, and the first decisive
  // one settles the run.
  const StartUpCase cases[] = {
      {"version", "", "-v", 0, kVersionText, ""},
      {"version as a user", "--user nobody", "-v", 0, kVersionText, ""},
      {"version before a bad option", "", "-v -x", 0, kVersionText, ""},
      {"bad option", "", "-x", 1, "", MEMQUILL_BINARY ": invalid option -- 'x'\n"},
      {"bad option before version", "", "-x -v", 1, "",
       MEMQUILL_BINARY ": invalid option -- 'x'\n"},
      {"no root", "--user nobody", "", 1, "", kRootMessage},
      {"read-only, no root", "--user nobody", "-r", 1, "", kRootMessage},
      {"version before read-only", "", "-v -r", 0, kVersionText, ""},
      {"no root, with an argument", "--user nobody", "somefile", 1, "", kRootMessage},
      {"no memory device", "--no-mem", "", 1, "", kDeviceMessage},
  };
  // One sandbox serves every case, and each run uses its directory as the working directory.
  SandboxFixture sandbox;
  for (const auto& c : cases) {
    const auto result = runCaptured(sandbox.command(c.sandboxOptions, c.args), sandbox.dir());
    // The case name is streamed after each check, so a failure shows which row broke.
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
  }
}

// A terminal type that cannot address the cursor is refused, with nothing written to the
// terminal, after the checks for root and the memory device; -v needs no terminal.
TEST(StartUp, TerminalThatCannotAddressTheCursorIsRefused) {
  const struct {
    const char* environment;
    StartUpCase c;
  } cases[] = {
      {"env -u TERM", {"TERM unset", "", "", 1, "", kNoTermMessage}},
      {"env TERM=", {"TERM empty", "", "", 1, "", kNoTermMessage}},
      {"env TERM=dumb",
       {"TERM dumb", "", "", 1, "",
        "[ERROR] memquill needs a terminal that can address the cursor; TERM=dumb cannot.\n"}},
      {"env TERM=unknown",
       {"TERM unknown", "", "", 1, "",
        "[ERROR] memquill needs a terminal that can address the cursor; TERM=unknown cannot.\n"}},
      {"env -u TERM", {"version without a terminal type", "", "-v", 0, kVersionText, ""}},
      {"env TERM=dumb", {"no root comes first", "--user nobody", "", 1, "", kRootMessage}},
      {"env TERM=dumb", {"no memory device comes first", "--no-mem", "", 1, "", kDeviceMessage}},
  };
  SandboxFixture sandbox;
  for (const auto& [environment, c] : cases) {
    // The env prefix and a space go in front of the sandbox command, so "env -u TERM" starts the
    // program with no TERM at all.
    const auto result = runCaptured(
        std::string(environment) + " " + sandbox.command(c.sandboxOptions, c.args), sandbox.dir());
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
  }
}

}  // namespace
