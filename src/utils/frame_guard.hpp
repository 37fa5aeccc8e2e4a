#pragma once

#include <functional>

#include <ftxui/component/component.hpp>
#include <ftxui/component/component_base.hpp>
#include <ftxui/screen/terminal.hpp>

// Shows `frame` only in a terminal that holds all of it (`least` cells). In a smaller one it
// draws, in its place, a notice naming the size needed and the size there is, and takes every
// event without acting on it: nothing may act on a frame the user cannot see whole, so no key,
// click or paste reaches the frame while the notice was the last thing drawn. The frame returns,
// with the state it had, as soon as the terminal is large enough.
class FrameGuard : public ftxui::ComponentBase {
 public:
  // `terminalSize` judges the events that arrive before the first drawing.
  FrameGuard(ftxui::Component frame, ftxui::Dimensions least,
             std::function<ftxui::Dimensions()> terminalSize);

  bool OnEvent(ftxui::Event event) override;
  ftxui::Element OnRender() override;

  enum class Drawn { nothing, frame, notice };

 private:
  ftxui::Dimensions mLeast;
  std::function<ftxui::Dimensions()> mTerminalSize;
  Drawn mDrawn = Drawn::nothing;
};
