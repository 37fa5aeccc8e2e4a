#pragma once

#include <string>
#include <vector>

#include <ftxui/component/component.hpp>

// The dialog that makes one of the PCI functions found at start the PCI page's selected
// function and moves the page's table to its configuration space.
class PciDeviceSelectModal {
 public:
  PciDeviceSelectModal();

  ftxui::Component getComponent();
  void selectDevice();
  void close();
  // The next opening starts on entry `index`: another page made it the PCI page's function.
  void followSelection(int index);

 private:
  void startOver();
  bool handleListKey(const ftxui::Event& event);
  ftxui::Element draw();

  std::vector<std::string> mDeviceEntries;
  int mSelectedEntry = 0;
  ftxui::Component mDeviceList;
  ftxui::Component mDeviceDropdown;
  ftxui::Component mSubmitButton;
  ftxui::Component mCloseButton;
  ftxui::Component mButtons;
  ftxui::Component mContainer;
};
