// What a frame sends to the terminal: only the cells that changed since the previous one
// (the patched FTXUI's Screen::ToDiffString, which memquill's frames go through).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <ftxui/dom/elements.hpp>
#include <ftxui/dom/node.hpp>
#include <ftxui/screen/screen.hpp>

using namespace ftxui;

namespace {

// Twelve columns wide and as tall as the element needs, so "abcdefghijkl" fills one row exactly.
Screen draw(Element element) {
  auto screen = Screen::Create(Dimension::Fixed(12), Dimension::Fit(element));
  Render(screen, element);
  return screen;
}

struct Case {
  const char* what;
  Element before;
  Element after;
  std::string sent;
};

TEST(ScreenDiff, SendsEachRunOfChangedCellsAfterAMove) {
  // Moves are 1-based row;column, with the column left out when it is 1: "X" at column 3 of row 1
  // is sent as ESC[1;3HX. In "XbcdeY" the four unchanged cells between the two changes are sent
  // again instead of a second move, while in the twelve-cell case the ten between are skipped with
  // a move to column 12.
  const std::vector<Case> cases{
      {"nothing changed", text("abcdef"), text("abcdef"), ""},
      {"one cell", text("abcdef"), text("abXdef"), "\x1b[1;3HX"},
      {"the second row", vbox({text("ab"), text("cd")}), vbox({text("ab"), text("cX")}),
       "\x1b[2;2HX"},
      {"a short unchanged gap is written again", text("abcdef"), text("XbcdeY"), "\x1b[1HXbcdeY"},
      {"a long one is moved over", text("abcdefghijkl"), text("Xbcdefghijk!"),
       "\x1b[1HX\x1b[1;12H!"},
      {"a style, set and reset", text("ab"), hbox({text("a"), text("b") | inverted}),
       "\x1b[1;2H\x1b[7mb\x1b[27m"},
      {"a wide glyph over two cells", text("ab"), text("あ"), "\x1b[1Hあ"},
      {"two cells over a wide glyph", text("あ"), text("ab"), "\x1b[1Hab"},
      {"the cell after a wide glyph", text("あc"), text("あd"), "\x1b[1;3Hd"},
      {"the cell before a wide glyph", text("aあ"), text("bあ"), "\x1b[1Hb"},
      {"a wide glyph moved by one cell", text("あ"), text("aあ"), "\x1b[1Haあ"},
      {"the right half of a wide glyph", text("xあ"), text("xaa"), "\x1b[1;2Haa"},
  };
  for (const auto& c : cases) {
    // The new screen is diffed against the one drawn before it.
    EXPECT_EQ(draw(c.after).ToDiffString(draw(c.before)), c.sent) << c.what;
  }
}

TEST(ScreenDiff, SendsTheWholeScreenOverOneOfAnotherSize) {
  const Screen now = draw(text("ab"));
  auto smaller = Screen::Create(Dimension::Fixed(10), Dimension::Fixed(1));
  // Against a screen of another size the diff is home, clear and then the full text.
  EXPECT_EQ(now.ToDiffString(smaller), "\x1b[H\x1b[2J" + now.ToString());
}

// A link is compared by its target, not by its number in each screen's table.
TEST(ScreenDiff, ComparesLinksByTarget) {
  // The same linked text is in both screens, so only the new link on "x" is sent, opened before it
  // and closed after.
  const Element linked = text("ab") | hyperlink("https://memquill.org");
  EXPECT_EQ(draw(hbox({text("x") | hyperlink("https://a.example"), linked}))
                .ToDiffString(draw(hbox({text("x"), linked}))),
            "\x1b[1H\x1b]8;;https://a.example\x1b\\x\x1b]8;;\x1b\\");
}

}  // namespace
