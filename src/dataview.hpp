#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <ftxui/component/component.hpp>

// The 16 x 16 hex table of the 256 bytes of physical memory from a start address. Every
// rebuild reads memory anew and makes new cells; a cell shows what memory returned then.
// The bytes are shown as units of the table's width (1, 2, 4 or 8 bytes), each read with one
// load of that width; above one byte the start address is a multiple of the width. A unit
// whose value differs from the previous read of the same address at the same width is drawn
// apart until a read finds it unchanged. While watched, the table reads again at each tick.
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
  // Both at once, with one read.
  void show(uint64_t address, unsigned width);
  bool isWatching() const;
  void setWatching(bool watching);
  // Reads the units again and shows their values in place: the cells and the focus stay.
  void watchTick();
  ftxui::Component getComponent();

 private:
  size_t unitsPerRow() const;
  size_t unitCount() const;
  void readUnits();
  ftxui::Element drawTableHeader() const;
  ftxui::Element drawCell(size_t k, const ftxui::EntryState& state) const;
  ftxui::Component makeCell(size_t k);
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
  // What the last read found, where and at which width (0: nothing read yet).
  std::array<uint64_t, 256> mValues{};
  std::array<std::string, 256> mLabels;
  std::array<bool, 256> mChanged{};
  uint64_t mReadAddress = 0;
  unsigned mReadWidth = 0;
  bool mWatching = false;
  bool mDrawnSinceRebuild = false;
};
