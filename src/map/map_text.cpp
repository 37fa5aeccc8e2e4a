/*
 * Text helpers shared by the map parsers: a bounded hexadecimal read, trimming of spaces, tabs and
 * line ends, and a name that is cut to a limit with its unprintable bytes replaced.
 */
#include "map/map_text.hpp"

#include <algorithm>

#include "utils/hex.hpp"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<uint64_t> parseHexDigits(std::string_view digits) {
  // Seventeen or more digits are refused here, before parseHex sees them.
  return digits.size() > 16 ? std::nullopt : parseHex(digits);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string printableName(std::string_view text, size_t limit) {
  std::string name(text.substr(0, limit));
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c < ' ' || c > '~'; }, '?');
  return name;
}
