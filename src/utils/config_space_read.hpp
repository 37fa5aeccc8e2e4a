#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "utils/pci_discovery.hpp"

// The first `count` bytes (at most 4096) of a function's configuration space through the
// ECAM window, read as the PCI page's table reads it: the page mapped, one single-byte load
// per byte in ascending order, the page unmapped. A failed mapping is fatal.
std::vector<uint8_t> readConfigSpace(const PciDeviceEntry& entry, size_t count);
