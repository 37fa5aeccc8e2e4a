/*
 * Tests FrameGuard, which wraps an Input behind a CatchEvent that counts every event reaching the
 * field, and needs a 30 x 10 frame. When drawn smaller, it shows a word-wrapped, centred notice
 * with both sizes and hides the cursor. It then consumes every event except the end-of-paste mark.
 * Once it is drawn at full size, events reach the field again. Before any drawing, the terminal
 * size returned by the lambda decides whether it blocks.
 */
#include <gtest/gtest.h>

#include <string>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>
#include <ftxui/component/mouse.hpp>
#include <ftxui/screen/screen.hpp>

#include "support/screen_text.hpp"
#include "utils/frame_guard.hpp"

using ftxui::Event;

namespace {

// A frame needing 30 x 10, whose field counts the events that reach it.
class FrameGuardTest : public ::testing::Test {
 protected:
  // The terminal size is captured by value and answered by the lambda. It matters only until the
  // first drawing gives the guard a real size.
  ftxui::Component guard(ftxui::Dimensions terminal) {
    auto field = ftxui::Input(&typed);
    // Returning false lets the event continue to the Input, so reached counts events that got past
    // the guard.
    auto counting = ftxui::CatchEvent(field, [this](const Event&) {
      ++reached;
      return false;
    });
    return ftxui::Make<FrameGuard>(counting, ftxui::Dimensions{30, 10},
                                   [terminal] { return terminal; });
  }

  static Event click() {
    ftxui::Mouse mouse;
    mouse.button = ftxui::Mouse::Left;
    mouse.motion = ftxui::Mouse::Pressed;
    return Event::Mouse("", mouse);
  }

  std::string typed;
  int reached = 0;
};

// At 9 x 4 the notice wraps word by word and is cut after four rows. At 60 x 3 it is centred
// across the width. At 20 x 8 it is centred vertically, with blank rows above and below.
TEST_F(FrameGuardTest, SmallerTerminalShowsTheNoticeWithBothSizes) {
  auto component = guard({30, 10});
  const struct {
    int width;
    int height;
    const char* lines;
  } cases[] = {
      {9, 4, "memquill \n needs a \nterminal \n  of at  \n"},
      {60, 3,
       "       memquill needs a terminal of at least 30 × 10.       \n"
       "                    This one is 60 × 3.                     \n"
       "                                                            \n"},
      {20, 8,
       "                    \n"
       "                    \n"
       "  memquill needs a  \n"
       "terminal of at least\n"
       "      30 × 10.      \n"
       "This one is 20 × 8. \n"
       "                    \n"
       "                    \n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenderedScreen(component, c.width, c.height).text(), c.lines)
        << c.width << " x " << c.height;
  }
  // At exactly 30 x 10 the frame itself is drawn, and its first row is blank because the field is
  // empty.
  EXPECT_EQ(RenderedScreen(component, 30, 10).row(0), std::string(30, ' '));  // the empty field
}

TEST_F(FrameGuardTest, NoticeTakesEveryEventAndHidesTheCursor) {
  auto component = guard({30, 10});
  // Focus is given so that a cursor would normally be placed, which makes the hidden shape
  // meaningful.
  component->TakeFocus();
  auto screen = ftxui::Screen::Create(ftxui::Dimension::Fixed(9), ftxui::Dimension::Fixed(4));
  ftxui::Render(screen, component->Render());
  EXPECT_EQ(screen.cursor().shape, ftxui::Screen::Cursor::Hidden);

  // Special({0}) is a single NUL byte, and every event must return true, meaning the guard
  // consumed it.
  for (const Event& event : {Event::Character('a'), Event::Return, Event::Tab, Event::F5,
                             Event::ArrowDown, click(), Event::Special({0})}) {
    EXPECT_TRUE(component->OnEvent(event));
  }
  EXPECT_EQ(reached, 0);
  // The marks around a paste pass, so that the gate beneath sees where a paste ends.
  component->OnEvent(Event::Special("\x1B[201~"));
  EXPECT_EQ(reached, 1);

  // Drawing once at full size clears the notice, so the next character reaches the field.
  RenderedScreen(component, 30, 10);
  EXPECT_TRUE(component->OnEvent(Event::Character('a')));
  EXPECT_EQ(typed, "a");
  screen = ftxui::Screen::Create(ftxui::Dimension::Fixed(30), ftxui::Dimension::Fixed(10));
  ftxui::Render(screen, component->Render());
  EXPECT_NE(screen.cursor().shape, ftxui::Screen::Cursor::Hidden);
}

TEST_F(FrameGuardTest, BeforeTheFirstDrawingTheTerminalSizeJudges) {
  // A terminal of 80 x 3 is too short, so 'a' is swallowed while still reporting handled. A
  // terminal of 80 x 24 lets 'b' through.
  auto small = guard({80, 3});
  EXPECT_TRUE(small->OnEvent(Event::Character('a')));
  EXPECT_EQ(typed, "");
  auto large = guard({80, 24});
  large->OnEvent(Event::Character('b'));
  EXPECT_EQ(typed, "b");
}

}  // namespace
