#pragma once

#include <string>
#include <vector>

#include "map/memory_region.hpp"

// The texts of one folder of /sys/firmware/memmap (the firmware's map as booted): its files
// start, end ("0x9fbff\n") and type ("System RAM\n").
struct FirmwareMemmapEntry {
  std::string start;
  std::string end;
  std::string type;
};

// The entries as top-level regions in address order; an entry whose start or end is not a
// hexadecimal number, or that ends below its start, is left out.
std::vector<MemoryRegion> parseFirmwareMemmap(const std::vector<FirmwareMemmapEntry>& entries);
