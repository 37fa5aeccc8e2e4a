#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <ftxui/component/component.hpp>

#include "map/memory_map.hpp"

class ScrollList;

// The page that lists the physical memory map: each region's start, end, size and name,
// nested regions indented under their parent; where the kernel enforces STRICT_DEVMEM, the
// RAM it refuses to map is marked. Return or a click on a region shows it on the Memory page.
class MapPage {
 public:
  // `map` is the program's map, which the page reads anew through `load` when it is first
  // shown and on F5; `open` shows the Memory page at an address.
  MapPage(MemoryMap* map, std::function<MemoryMap()> load, std::function<void(uint64_t)> open);
  ~MapPage();

  ftxui::Component getComponent();
  // The user chose the page.
  void shown();

 private:
  void reload();
  ftxui::Element draw();
  std::string drawRegion(size_t index);
  std::string sourceLine() const;
  std::string strictDevmemLine() const;
  std::string noRegionsNote() const;
  std::string columnTitles() const;
  bool marksRefusals() const;

  MemoryMap* mMap;
  std::function<MemoryMap()> mLoad;
  std::function<void(uint64_t)> mOpen;
  bool mLoaded = false;
  int mAddressDigits = 8;
  std::shared_ptr<ScrollList> mList;
  ftxui::Component mContainer;
};
