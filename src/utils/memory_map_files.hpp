#pragma once

#include <string>

#include "map/kernel_config.hpp"
#include "map/memory_map.hpp"

// Where the memory map and the kernel's configuration are read from.
struct MemoryMapPaths {
  std::string iomem = "/proc/iomem";
  std::string firmwareMemmap = "/sys/firmware/memmap";
  std::string bootConfig;  // empty: /boot/config-<the running kernel's release>
  std::string configGz = "/proc/config.gz";
};

// Reads /proc/iomem and the firmware's map and chooses what to show. Only regular files are
// read (a FIFO or a device put in their place never blocks), each up to a size no real map
// reaches.
MemoryMap readMemoryMap(const MemoryMapPaths& paths = {});

// What the running kernel's configuration says of STRICT_DEVMEM: /boot/config-<release> if it
// says, else /proc/config.gz.
StrictDevmem readStrictDevmem(const MemoryMapPaths& paths = {});
