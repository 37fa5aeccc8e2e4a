/*
 * Parses /proc/iomem text line by line into a parent-first region list. Each line's depth comes
 * from its indentation and is clamped so that no line sits more than one level below the open
 * regions. Its parent is the last region still open at the level above. The parse also flags a map
 * in which every region ends at zero.
 */
#include "map/iomem.hpp"

#include <algorithm>
#include <optional>

#include "map/map_text.hpp"

namespace {

constexpr size_t kMaxNameLength = 80;

// The region of one line, its depth as the line's indentation says.
std::optional<MemoryRegion> parseLine(std::string_view line) {
  // An empty or all-space line holds no region.
  const size_t indent = line.find_first_not_of(' ');
  if (indent == std::string_view::npos) {
    return std::nullopt;
  }
  line.remove_prefix(indent);
  const size_t dash = line.find('-');
  const size_t colon = line.find(" :");
  if (dash == std::string_view::npos || colon == std::string_view::npos || colon < dash) {
    return std::nullopt;
  }
  const auto start = parseHexDigits(line.substr(0, dash));
  const auto end = parseHexDigits(line.substr(dash + 1, colon - dash - 1));
  if (!start || !end || *end < *start) {
    return std::nullopt;
  }
  MemoryRegion region;
  region.start = *start;
  region.end = *end;
  region.name = printableName(trimmed(line.substr(colon + 2)), kMaxNameLength);
  // Two spaces per level: an indent of 4 gives depth 2, and an indent of 16 or more stops at depth
  // 8.
  region.depth = static_cast<int>(std::min<size_t>(indent / 2, kIomemMaxDepth));
  return region;
}

}  // namespace

IomemMap parseIomem(std::string_view text) {
  IomemMap map;
  // The last region at each level down to the line before: the parents a line can have.
  std::vector<int> open;
  while (!text.empty() && map.regions.size() < kIomemMaxRegions) {
    const size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    auto region = parseLine(line);
    if (!region) {
      continue;
    }
    // Example: after a depth-1 line, `open` holds two entries, so a line claiming depth 3 is
    // pulled to depth 2 and becomes that line's child.
    region->depth = std::min(region->depth, static_cast<int>(open.size()));
    open.resize(static_cast<size_t>(region->depth));
    region->parent = region->depth == 0 ? -1 : open.back();
    open.push_back(static_cast<int>(map.regions.size()));
    map.regions.push_back(std::move(*region));
  }
  map.allZero =
      !map.regions.empty() && std::all_of(map.regions.begin(), map.regions.end(),
                                          [](const MemoryRegion& r) { return r.end == 0; });
  return map;
}
