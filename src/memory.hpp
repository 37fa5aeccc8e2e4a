#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <ftxui/component/component.hpp>

#include "page_navigation.hpp"

class DataView;
class TextField;

// The page that shows any part of physical memory: an address field, move, paging and
// refresh buttons above the hex table.
class Memory {
 public:
  explicit Memory(uint64_t address);
  ~Memory();

  ftxui::Component getComponent();

  // Shows the table at `address`, as a move to it would: for a region another page leads to.
  void showAt(uint64_t address);

 private:
  page_navigation::Target navigation();
  ftxui::Element draw();

  std::unique_ptr<DataView> mDataView;
  std::string mAddressText;
  std::shared_ptr<TextField> mAddressField;
  ftxui::Component mMoveButton;
  ftxui::Component mPreviousButton;
  ftxui::Component mNextButton;
  ftxui::Component mRefreshButton;
  ftxui::Component mAddressInput;
  ftxui::Component mDataViewComponent;
  ftxui::Component mContainer;
};
