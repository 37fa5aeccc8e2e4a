#pragma once

#include <cstddef>
#include <functional>

#include <ftxui/component/component_base.hpp>
#include <ftxui/dom/elements.hpp>
#include <ftxui/screen/box.hpp>

// A list that shows `rows` of its lines at a time with one line selected: Up, Down, Page Up,
// Page Down, Home and End move the selection and keep it in view; Return or a click on a line
// activates it. Only the lines in view are made, so a long list costs what it shows. Keys act
// at once on the list as it will be drawn; a click acts on the lines that were drawn, and on
// none while a new list has not been drawn yet.
class ScrollList : public ftxui::ComponentBase {
 public:
  ScrollList(int rows, std::function<size_t()> count, std::function<ftxui::Element(size_t)> line,
             std::function<void(size_t)> activate);

  // The lines changed: the selection stays where the new list still reaches.
  void reset();
  size_t selected() const { return mSelected; }

  bool OnEvent(ftxui::Event event) override;
  ftxui::Element OnRender() override;
  bool Focusable() const override { return true; }

 private:
  bool onKey(const ftxui::Event& event);
  bool onClick(ftxui::Event event);
  void select(size_t index);

  size_t mRows;
  std::function<size_t()> mCount;
  std::function<ftxui::Element(size_t)> mLine;
  std::function<void(size_t)> mActivate;
  size_t mSelected = 0;
  size_t mTop = 0;
  size_t mDrawnTop = 0;
  bool mDrawnSinceReset = false;
  ftxui::Box mBox;
};
