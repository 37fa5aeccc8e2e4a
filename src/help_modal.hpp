#pragma once

#include <ftxui/component/component.hpp>

// The dialog that lists every key of the program, where it works and what it does, until
// " Close " or Escape.
class HelpModal {
 public:
  HelpModal();

  ftxui::Component getComponent();
  void close();

 private:
  ftxui::Element draw();

  ftxui::Component mCloseButton;
  ftxui::Component mContainer;
};
