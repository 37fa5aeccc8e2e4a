#pragma once

#include <cstdint>
#include <string>

#include "pci/capability_list.hpp"
#include "pci/config_space.hpp"

// The PCI Express extended capability list, from offset 0x100 of a space that reaches past it.
// A header of all zeros (no extended capabilities) or all ones (nothing answers there) gives
// an empty list. AER, SR-IOV, ACS, LTR, L1 PM Substates, Device Serial Number, Resizable BAR,
// DPC, PTM and Vendor Specific structures have their fields decoded.
CapabilityList extendedCapabilities(const ConfigSpace& space);

// The name the PCI specifications give an extended capability ID, or "unknown (0xNNNN)".
std::string extendedCapabilityName(uint16_t id);
