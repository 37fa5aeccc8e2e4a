/*
 * Converts 64-bit values to and from upper-case hexadecimal text. toHex collects digits lowest
 * first and reverses them; parseHex accumulates digits and refuses overflow; parseHexAddress
 * strips one optional prefix before parsing.
 */
#include "utils/hex.hpp"

std::string toHex(uint64_t value, int width, bool abbreviate) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char reversed[16];
  int count = 0;
  // The do-while writes one digit even for zero, so toHex(0, 0) is "0"; 64 bits never need more
  // than the buffer's 16 digits.
  do {
    reversed[count++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);

  std::string text;
  if (width > count) {
    text.assign(static_cast<size_t>(width - count), '0');
  }
  while (count > 0) {
    text.push_back(reversed[--count]);
  }
  if (abbreviate && text.size() >= 4) {
    // Example: 0x123456789 at width 9 is "123456789", which keeps "12", then "..", then "6789":
    // "12..6789".
    text.replace(2, std::string::npos, ".." + text.substr(text.size() - 4));
  }
  return text;
}

std::optional<uint64_t> parseHex(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  uint64_t value = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // A nonzero top nibble would be lost by the next shift; leading zeros never set it, so long
    // zero-padded texts still parse.
    if (value >> 60 != 0) {
      return std::nullopt;  // a 17th significant digit
    }
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return value;
}

std::optional<uint64_t> parseHexAddress(std::string_view text) {
  const bool prefixed = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  return parseHex(prefixed ? text.substr(2) : text);
}
