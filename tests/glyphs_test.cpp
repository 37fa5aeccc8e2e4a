/*
 * Tests glyphs::asciiCell on single cells and the glyphs::asciiCells decorator on a rendered
 * element. It also checks that MainScreen's tool row keeps its layout when the global
 * glyphs::setAsciiOnly switch is on.
 */
#include <gtest/gtest.h>

#include <string>

#include <ftxui/component/component.hpp>
#include <ftxui/dom/elements.hpp>
#include <ftxui/screen/screen.hpp>

#include "main_screen.hpp"
#include "support/fake_memory.hpp"
#include "support/screen_text.hpp"
#include "utils/glyphs.hpp"
#include "utils/memory_map_files.hpp"

namespace {

// Corners and joints map to +, horizontal lines to -, vertical lines to |, and arrows to <, > or
// v. Any other non-ASCII character, including a truncated UTF-8 byte, maps to ?. An empty cell
// stays empty, and a base letter with a combining accent keeps only the letter.
TEST(Glyphs, EveryCellGetsAnAsciiStandInOfOneCell) {
  const struct {
    const char* cell;
    const char* standIn;
  } cases[] = {
      {"a", "a"},       {" ", " "},    {"", ""},   {"╭", "+"}, {"╯", "+"}, {"┌", "+"}, {"├", "+"},
      {"┤", "+"},       {"┬", "+"},    {"┴", "+"}, {"┼", "+"}, {"╞", "+"}, {"─", "-"}, {"━", "-"},
      {"═", "-"},       {"╴", "-"},    {"│", "|"}, {"┃", "|"}, {"║", "|"}, {"╷", "|"}, {"◀", "<"},
      {"▶", ">"},       {"↓", "v"},    {"→", ">"}, {"◉", "*"}, {"○", "o"}, {"×", "x"}, {"é", "?"},
      {"中", "?"},      {"\xC3", "?"},  // a character cut short
      {"e\u0301", "e"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glyphs::asciiCell(c.cell), c.standIn) << c.cell;
  }
}

TEST(Glyphs, BordersSeparatorsAndTheirJointsAreDrawnInAscii) {
  using namespace ftxui;
  auto screen = Screen::Create(Dimension::Fixed(12), Dimension::Fixed(5));
  // 中 fills two cells: the first becomes ? and the second is empty, so it prints as a space.
  Render(screen, glyphs::asciiCells(vbox({text("ab ◀▶"), separator(), text("中x")}) | border));
  std::string drawn;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 12; ++x) {
      const std::string& cell = screen.PixelAt(x, y).character;
      drawn += cell.empty() ? " " : cell;
    }
    drawn += "\n";
  }
  EXPECT_EQ(drawn,
            "+----------+\n"
            "|ab <>     |\n"
            "+----------+\n"
            "|? x       |\n"
            "+----------+\n");
}

class AsciiMainScreenTest : public ::testing::Test {
 protected:
  AsciiMainScreenTest() { memory.fillPattern(0, 0x100); }
  // The ASCII switch is global state, so it is turned off again to keep later tests drawing in
  // UTF-8.
  ~AsciiMainScreenTest() override { glyphs::setAsciiOnly(false); }

  static std::string toolRow(bool asciiOnly) {
    glyphs::setAsciiOnly(asciiOnly);
    // No memory map: the host's region name would follow the buttons.
    MemoryMapPaths none;
    // All four memory-map sources point at a missing path, so no region name follows the buttons.
    none.iomem = none.firmwareMemmap = none.bootConfig = none.configGz = "/nonexistent";
    MainScreen mainScreen(none);
    ftxui::Component component = mainScreen.getComponent();
    if (asciiOnly) {
      component |= ftxui::ElementDecorator(glyphs::asciiCells);
    }
    return RenderedScreen(component, 80, 24).row(4);
  }

  FakeMemory memory{0x1000};
};

TEST_F(AsciiMainScreenTest, ToolRowKeepsItsWidthWithTheLongerMoveLabel) {
  // Both button labels are 11 cells wide, so each row is 32 + 11 + 10 = 53 cells, and 27 spaces
  // pad it to the 80-cell width.
  const std::string rest(27, ' ');
  EXPECT_EQ(toolRow(false), " * Address : 0x0000000000000000 [↵] [◀] [▶] [Refresh]" + rest);
  EXPECT_EQ(toolRow(true), " * Address : 0x0000000000000000 [<-'][<][>] [Refresh]" + rest);
}

}  // namespace
