#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <ftxui/component/component.hpp>

// The 16 x 16 hex table of the 256 bytes of physical memory from a start address. Every
// rebuild reads memory anew and makes new cells; a cell shows what memory returned then.
// The bytes are shown as units of the table's width (1, 2, 4 or 8 bytes), each read with one
// load of that width; above one byte the start address is a multiple of the width.
class DataView {
 public:
  explicit DataView(uint64_t address);

  void refresh();
  uint64_t getAddress() const;
  void setAddress(uint64_t address);
  void previousPage();
  void nextPage();
  unsigned getWidth() const;
  // Shows units of `width` bytes from the start address rounded down to a multiple of it.
  void setWidth(unsigned width);
  ftxui::Component getComponent();

 private:
  size_t unitsPerRow() const;
  ftxui::Element drawTableHeader() const;
  ftxui::Component makeCell(size_t k, uint64_t value);
  ftxui::Component makeRowLabel(size_t r);
  void activateCell(size_t k);
  bool handleCellKey(size_t k, const ftxui::Event& event);
  void handLabelFocusToBytes();

  ftxui::Component mTableHeader;
  std::array<ftxui::Component, 256> mCells;
  std::array<ftxui::Component, 16> mRows;
  std::array<ftxui::Component, 16> mRowLabels;
  ftxui::Component mTable;
  uint64_t mAddress;
  unsigned mWidth = 1;
  bool mDrawnSinceRebuild = false;
};
