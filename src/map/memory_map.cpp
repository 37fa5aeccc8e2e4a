/*
 * Chooses which region list to show and answers questions about it. /proc/iomem is used when it
 * parses to regions with real addresses; otherwise the firmware map is used. Lookups walk the
 * parent-first list and follow each region's parent index up its chain of enclosing regions.
 */
#include "map/memory_map.hpp"

#include "map/iomem.hpp"

namespace {

constexpr uint64_t kFirstMiB = 0x100000;

IomemState iomemState(const std::optional<std::string>& text, const IomemMap& parsed) {
  if (!text) {
    return IomemState::Missing;
  }
  if (parsed.allZero) {
    return IomemState::AllZero;
  }
  // A text with no region line, including an empty file, counts as NoRegions, since allZero needs
  // at least one region.
  return parsed.regions.empty() ? IomemState::NoRegions : IomemState::Usable;
}

bool holds(const MemoryRegion& region, uint64_t address) {
  return region.start <= address && address <= region.end;
}

}  // namespace

MemoryMap chooseMemoryMap(const std::optional<std::string>& iomemText,
                          const std::vector<FirmwareMemmapEntry>& firmwareEntries) {
  MemoryMap map;
  // An absent text is parsed as empty; the optional still lets iomemState tell Missing apart from
  // NoRegions.
  IomemMap parsed = parseIomem(iomemText ? *iomemText : std::string());
  map.iomem = iomemState(iomemText, parsed);
  if (map.iomem == IomemState::Usable) {
    map.source = MapSource::Iomem;
    map.regions = std::move(parsed.regions);
    return map;
  }
  map.regions = parseFirmwareMemmap(firmwareEntries);
  map.source = map.regions.empty() ? MapSource::None : MapSource::FirmwareMemmap;
  return map;
}

const MemoryRegion* innermostRegion(const std::vector<MemoryRegion>& regions, uint64_t address) {
  // Parents come before their children, so whether a region's whole chain holds the address
  // is known when the region is reached.
  std::vector<bool> chainHolds(regions.size());
  const MemoryRegion* innermost = nullptr;
  for (size_t i = 0; i < regions.size(); ++i) {
    const MemoryRegion& region = regions[i];
    const bool parentHolds = region.parent < 0 || chainHolds[static_cast<size_t>(region.parent)];
    chainHolds[i] = parentHolds && holds(region, address);
    // Among the regions whose whole chain holds the address, the deepest wins; at equal depth,
    // such as two overlapping top-level regions, the first one found stays.
    if (chainHolds[i] && (innermost == nullptr || region.depth > innermost->depth)) {
      innermost = &region;
    }
  }
  return innermost;
}

bool refusedUnderStrictDevmem(const std::vector<MemoryRegion>& regions, size_t index) {
  // A region that ends below 0x100000 lies wholly in the first MiB, which is left mappable.
  if (regions[index].end < kFirstMiB) {
    return false;
  }
  for (int at = static_cast<int>(index); at >= 0; at = regions[static_cast<size_t>(at)].parent) {
    if (regions[static_cast<size_t>(at)].name == "System RAM") {
      return true;
    }
  }
  return false;
}
