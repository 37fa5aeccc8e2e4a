#include "utils/terminal_type.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The terminfo entries (ncurses' terminfo.src) without cup, under every name they go by.
constexpr std::array<std::string_view, 17> kCannotAddress = {
    "dumb",     "unknown", "dialup",    "arpanet", "bussiplexer", "ethernet",
    "network",  "patch",   "plugboard", "switch",  "lpr",         "printer",
    "glasstty", "tty33",   "tty35",     "tty37",   "tty43",
};

}  // namespace

bool canAddressCursor(const char* term) {
  if (term == nullptr || *term == '\0') {
    return false;
  }
  return std::find(kCannotAddress.begin(), kCannotAddress.end(), std::string_view(term)) ==
         kCannotAddress.end();
}
