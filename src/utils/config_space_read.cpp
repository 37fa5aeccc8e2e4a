/*
 * Reads the start of one PCI function's configuration space from physical memory at its ECAM
 * address, never more than one page.
 */
#include "utils/config_space_read.hpp"

#include <algorithm>

#include "shared_state.hpp"
#include "utils/physical_memory.hpp"

std::vector<uint8_t> readConfigSpace(const PciDeviceEntry& entry, size_t count) {
  std::vector<uint8_t> bytes(std::min<size_t>(count, kPageSize));
  readPhysical(*sharedState.memFd, ecamAddress(*sharedState.mcfgBaseAddress, entry), bytes.data(),
               bytes.size(), MEMQUILL_HERE);
  return bytes;
}
