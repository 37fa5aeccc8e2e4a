/*
 * Tests the hexadecimal formatting and parsing helpers and the SimpleButton style. Each helper
 * test runs a table of cases through one loop, so a new case needs only one more row. toHex is
 * checked for upper-case digits and zero padding. parseHex and parseHexAddress each get the same
 * text, and differ only in the optional prefix. The button test draws two identical buttons side
 * by side and compares the focused and unfocused looks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>
#include <optional>

#include "support/screen_text.hpp"
#include "utils/hex.hpp"
#include "utils/simple_button.hpp"

namespace {

// One row of the toHex table: the value, the minimum digit count, whether to abbreviate, and the
// exact text expected.
struct HexCase {
  uint64_t value;
  int width;
  bool abbreviate;
  const char* expected;
};

// Width only pads: 0x12 at width 4 gives "0012", but 0x123456789 at width 8 keeps all nine digits.
// Abbreviating gives the first two digits, "..", then the last four, eight characters whatever the
// width, even for 0xABCD, which fits in four.
TEST(ToHex, FormatsUpperCaseZeroPaddedAndAbbreviates) {
  const HexCase cases[] = {
      {0x0, 1, false, "0"},
      {0x0, 2, false, "00"},
      {0x0, 16, false, "0000000000000000"},
      {0xA, 1, false, "A"},
      {0x1F, 1, false, "1F"},
      {0xAB, 2, false, "AB"},
      {0xabcdef, 2, false, "ABCDEF"},
      {0x12, 4, false, "0012"},
      {0x1000, 8, false, "00001000"},
      {0x1000, 16, false, "0000000000001000"},
      {0x123456789, 8, false, "123456789"},
      {UINT64_MAX, 8, false, "FFFFFFFFFFFFFFFF"},
      {0x123456789, 8, true, "12..6789"},
      {0xABCD, 4, true, "AB..ABCD"},
      {0xABCDE, 5, true, "AB..BCDE"},
      {0xABCDEF, 6, true, "AB..CDEF"},
      {0x100000000, 8, true, "10..0000"},
      {0xFEDCBA9876543210, 8, true, "FE..3210"},
  };
  for (const auto& c : cases) {
    // The streamed value and width name the failing row, since the table loop gives no other clue.
    EXPECT_EQ(toHex(c.value, c.width, c.abbreviate), c.expected)
        << std::hex << c.value << " width " << c.width;
  }
}

// Leading zeros do not count against the 16-digit limit: "0000000000000000100" is 19 characters
// and still gives 0x100. Seventeen significant digits are refused. Signs, spaces and a doubled or
// bare prefix are refused by both parsers.
TEST(ParseHex, TakesOnlyHexDigitsAndAddressesOnlyAfterAnOptionalPrefix) {
  struct ParseCase {
    const char* text;
    std::optional<uint64_t> value;    // as a value
    std::optional<uint64_t> address;  // as an address
  };
  // An empty optional, the parsers' result for text they refuse.
  const std::optional<uint64_t> refused;
  const ParseCase cases[] = {
      {"ff", 0xFF, 0xFF},
      {"FF", 0xFF, 0xFF},
      {"7", 0x7, 0x7},
      {"00", 0x0, 0x0},
      {"FFFFFFFFFFFFFFFF", UINT64_MAX, UINT64_MAX},
      {"0000000000000000100", 0x100, 0x100},
      {"10000000000000000", refused, refused},  // 65 bits
      {"0x1000", refused, 0x1000},
      {"0X1f", refused, 0x1F},
      {"", refused, refused},
      {"0x", refused, refused},
      {"-f", refused, refused},
      {"-1", refused, refused},
      {"+f", refused, refused},
      {" 5", refused, refused},
      {"7 ", refused, refused},
      {"1g", refused, refused},
      {"f-", refused, refused},
      {"-100", refused, refused},
      {"1000G", refused, refused},
      {"0x-1", refused, refused},
      {"0x0x1", refused, refused},
      {"x10", refused, refused},
      {"\xEF\xBC\x91", refused, refused},  // a full-width digit one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseHex(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(parseHexAddress(c.text), c.address) << '"' << c.text << '"';
  }
}

// The container focuses its first child, so row 0 holds " Refresh " drawn inverted from column 0,
// then "[Refresh]" plain from column 9. Both are nine cells wide, filling the 18 columns exactly.
TEST(SimpleButton, BracketsUnfocusedAndInvertsFocusedAtTheSameWidth) {
  auto first = ftxui::Button(
      "Refresh", [] {}, SimpleButton());
  auto second = ftxui::Button(
      "Refresh", [] {}, SimpleButton());
  auto row = ftxui::Container::Horizontal({first, second});

  RenderedScreen screen(row, 18, 1);
  EXPECT_EQ(screen.row(0), " Refresh [Refresh]");
  EXPECT_TRUE(screen.pixelAt(0, 0).inverted);
  EXPECT_FALSE(screen.pixelAt(9, 0).inverted);
}

}  // namespace
