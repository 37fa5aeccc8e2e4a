#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <ftxui/component/component.hpp>

#include "page_navigation.hpp"

class DataView;
struct MemoryMap;
class TextField;

// The page that shows any part of physical memory: an address field, move, paging and
// refresh buttons above the hex table, and after them the name of the innermost region of
// `memoryMap` (when given) that holds the table's address.
class Memory {
 public:
  explicit Memory(uint64_t address, const MemoryMap* memoryMap = nullptr);
  ~Memory();

  ftxui::Component getComponent();
  DataView& dataView();
  // Shows the table at `address`, as a move to it would, for a region another page leads to;
  // in units of `width` bytes, or of the table's width if 0.
  void showAt(uint64_t address, unsigned width = 0);

 private:
  page_navigation::Target navigation();
  ftxui::Element draw();
  std::string regionName() const;

  const MemoryMap* mMemoryMap;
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
