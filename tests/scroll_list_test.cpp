#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <ftxui/component/event.hpp>
#include <ftxui/component/mouse.hpp>

#include "support/screen_text.hpp"
#include "utils/scroll_list.hpp"

using ftxui::Event;

namespace {

class ScrollListTest : public ::testing::Test {
 protected:
  std::string shownFirst() { return RenderedScreen(list, 20, 3).cells(1, 0, 6); }

  size_t count = 10;
  std::vector<size_t> activated;
  std::shared_ptr<ScrollList> list = std::make_shared<ScrollList>(
      3, [this] { return count; }, [](size_t i) { return "line " + std::to_string(i); },
      [this](size_t i) { activated.push_back(i); });
};

TEST_F(ScrollListTest, KeysMoveTheSelectionAndKeepItInView) {
  const struct {
    Event key;
    bool consumed;
    size_t selected;
    const char* first;
  } steps[] = {
      {Event::ArrowUp, false, 0, "line 0"},  // left to the container: the focus moves up
      {Event::ArrowDown, true, 1, "line 0"}, {Event::ArrowDown, true, 2, "line 0"},
      {Event::ArrowDown, true, 3, "line 1"}, {Event::PageDown, true, 6, "line 4"},
      {Event::End, true, 9, "line 7"},       {Event::ArrowDown, false, 9, "line 7"},
      {Event::PageDown, true, 9, "line 7"},  {Event::PageUp, true, 6, "line 6"},
      {Event::Home, true, 0, "line 0"},      {Event::PageUp, true, 0, "line 0"},
  };
  // Each step starts from the one before: ArrowDown to 3 scrolls the top to 1, PageDown moves
  // three to 6 with 4 on top, and PageUp from 9 lands on 6 and puts it on top. At either end
  // PageUp, PageDown, Home and End are still consumed, but ArrowUp and ArrowDown are not.
  for (const auto& step : steps) {
    EXPECT_EQ(list->OnEvent(step.key), step.consumed) << step.key.input();
    EXPECT_EQ(list->selected(), step.selected) << step.key.input();
    EXPECT_EQ(shownFirst(), step.first) << step.key.input();
  }
  list->OnEvent(Event::Return);
  EXPECT_EQ(activated, std::vector<size_t>{0});
}

TEST_F(ScrollListTest, AClickActsOnTheLineDrawnWhereItLands) {
  list->OnEvent(leftClick(2, 1));  // nothing drawn yet: nothing to aim at
  EXPECT_TRUE(activated.empty());

  list->select(5);
  EXPECT_EQ(shownFirst(), "line 3");
  list->OnEvent(Event::End);       // keys read since: the screen still shows 3 to 5
  list->OnEvent(leftClick(2, 1));  // on "line 4" as drawn
  EXPECT_EQ(activated, std::vector<size_t>{4});
  EXPECT_EQ(list->selected(), 4U);

  list->linesChanged();  // new lines, not drawn yet
  list->OnEvent(leftClick(2, 0));
  EXPECT_EQ(activated.size(), 1U);
  // Drawing again lets clicks aim at lines once more.
  shownFirst();
  list->OnEvent(leftClick(2, 5));  // below the list
  EXPECT_EQ(activated.size(), 1U);
}

TEST_F(ScrollListTest, AListThatShrinksKeepsItsSelectionOnALine) {
  list->OnEvent(Event::End);
  count = 4;
  // The selection on 9 is pulled back to the last line, 3, and the view ends on it, showing 1 to
  // 3.
  list->linesChanged();
  EXPECT_EQ(list->selected(), 3U);
  EXPECT_EQ(shownFirst(), "line 1");
  count = 0;
  EXPECT_FALSE(list->Focusable());
  EXPECT_FALSE(list->OnEvent(Event::Return));
  EXPECT_EQ(RenderedScreen(list, 20, 3).row(0), std::string(20, ' '));
}

}  // namespace
