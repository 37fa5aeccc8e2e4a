/*
 * Turns the firmware map's text entries into top-level regions: each entry's start and end are
 * read as hexadecimal, with or without a 0x prefix, and the first line of its type becomes the
 * name. The result is sorted by start, then by end.
 */
#include "map/firmware_memmap.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "map/map_text.hpp"

namespace {

constexpr size_t kMaxTypeLength = 80;

std::optional<uint64_t> parseAddress(std::string_view text) {
  text = trimmed(text);
  if (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X") {
    text.remove_prefix(2);
  }
  return parseHexDigits(text);
}

}  // namespace

std::vector<MemoryRegion> parseFirmwareMemmap(const std::vector<FirmwareMemmapEntry>& entries) {
  std::vector<MemoryRegion> regions;
  for (const auto& entry : entries) {
    const auto start = parseAddress(entry.start);
    const auto end = parseAddress(entry.end);
    if (!start || !end || *end < *start) {
      continue;
    }
    const std::string_view type = entry.type;
    MemoryRegion region;
    region.start = *start;
    region.end = *end;
    // Only the type's first line is kept, trimmed, with unprintable bytes replaced and cut to 80
    // characters, so "System RAM\n" becomes "System RAM".
    region.name = printableName(trimmed(type.substr(0, type.find('\n'))), kMaxTypeLength);
    regions.push_back(std::move(region));
  }
  std::stable_sort(regions.begin(), regions.end(),
                   [](const MemoryRegion& a, const MemoryRegion& b) {
                     return a.start != b.start ? a.start < b.start : a.end < b.end;
                   });
  return regions;
}
