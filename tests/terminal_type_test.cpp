/*
 * Checks canAddressCursor against a table of terminal type names, null and empty included,
 * expecting true only for the types that address the cursor.
 */
#include <gtest/gtest.h>

#include "utils/terminal_type.hpp"

namespace {

TEST(TerminalType, OnlyTypesThatAddressTheCursorAreDriven) {
  const struct {
    const char* term;
    bool addressable;
  } cases[] = {
      {nullptr, false},          {"", false},        {"dumb", false},
      {"unknown", false},        {"network", false}, {"lpr", false},
      {"glasstty", false},       {"tty33", false},   {"xterm-256color", true},
      {"xterm", true},           {"linux", true},    {"vt100", true},
      {"vt220", true},           {"screen", true},   {"tmux-256color", true},
      {"dumb-emacs-ansi", true},  // names are whole: a longer one is another type
  };
  for (const auto& c : cases) {
    // Streaming a null char pointer is undefined, so a failing unset case is labelled "(unset)"
    // instead.
    EXPECT_EQ(canAddressCursor(c.term), c.addressable) << (c.term ? c.term : "(unset)");
  }
}

}  // namespace
