#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "map/firmware_memmap.hpp"
#include "map/kernel_config.hpp"
#include "map/memory_region.hpp"

// What /proc/iomem gave: usable regions, or why not.
enum class IomemState { Usable, Missing, AllZero, NoRegions };

// Where the regions shown come from.
enum class MapSource { Iomem, FirmwareMemmap, None };

// The physical memory map as the program shows it.
struct MemoryMap {
  IomemState iomem = IomemState::Missing;
  MapSource source = MapSource::None;
  std::vector<MemoryRegion> regions;  // parent first
  StrictDevmem strictDevmem = StrictDevmem::Unknown;
};

// The kernel's map (/proc/iomem's text, absent when it could not be read) where it lists
// addresses; else the firmware's map, where there is one.
MemoryMap chooseMemoryMap(const std::optional<std::string>& iomemText,
                          const std::vector<FirmwareMemmapEntry>& firmwareEntries);

// The innermost region that holds `address` (it and every region around it hold it), or null.
const MemoryRegion* innermostRegion(const std::vector<MemoryRegion>& regions, uint64_t address);

// Under STRICT_DEVMEM the kernel refuses to map RAM above the first MiB: true for System RAM,
// and what lies inside it, that reaches above 1 MiB.
bool refusedUnderStrictDevmem(const std::vector<MemoryRegion>& regions, size_t index);
