#pragma once

#include <string_view>
#include <vector>

#include "map/memory_region.hpp"

// /proc/iomem: the kernel's resource tree, one "start-end : name" line per region, nested
// regions indented by two spaces per level.
struct IomemMap {
  std::vector<MemoryRegion> regions;  // parent first
  // Every address reads 0: the kernel hides them from a reader without CAP_SYS_ADMIN.
  bool allZero = false;
};

// Lines that are not regions (or end below their start) are skipped. A line indented deeper
// than one level below the line before it is taken as that line's child; nesting stops at
// `kIomemMaxDepth` and the list at `kIomemMaxRegions` regions, so no file can make the map
// unbounded.
inline constexpr int kIomemMaxDepth = 8;
inline constexpr size_t kIomemMaxRegions = 16384;
IomemMap parseIomem(std::string_view text);
