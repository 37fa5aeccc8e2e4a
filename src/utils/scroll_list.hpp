#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <ftxui/component/component_base.hpp>
#include <ftxui/screen/box.hpp>

// A list of text lines shown `rows` at a time, with one selected line that is always in view.
// Only the lines in view are asked for and drawn, so its cost per key does not grow with the
// list. Up, Down, Page Up, Page Down, Home and End move the selection (Up on the first line
// and Down on the last are left to the container); Return, or a click on a drawn line,
// activates the line. Lines longer than the list is wide are cut.
class ScrollList : public ftxui::ComponentBase {
 public:
  ScrollList(int rows, std::function<size_t()> count, std::function<std::string(size_t)> line,
             std::function<void(size_t)> activate);

  size_t selected() const { return mSelected; }
  // Selects line `index` (the last one if it is past the end) and scrolls it into view.
  void select(size_t index);
  // The lines are new: a click waits for them to be drawn before it counts.
  void linesChanged();

  bool OnEvent(ftxui::Event event) override;
  ftxui::Element OnRender() override;
  bool Focusable() const override;

 private:
  bool onMouse(ftxui::Event event);

  size_t mRows;
  std::function<size_t()> mCount;
  std::function<std::string(size_t)> mLine;
  std::function<void(size_t)> mActivate;
  size_t mSelected = 0;
  size_t mTop = 0;
  // What the last drawing showed where: clicks act on that, not on keys read since.
  size_t mDrawnTop = 0;
  ftxui::Box mDrawnBox;
  bool mDrawn = false;
};
