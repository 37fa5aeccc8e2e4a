#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pci/capability_list.hpp"
#include "pci/config_space.hpp"

// The capability list of a function's first 256 bytes, from the Capabilities Pointer (0x34,
// or 0x14 in a CardBus bridge's header), when Status bit 4 says there is one. Power
// Management, MSI, MSI-X, PCI Express and Vendor Specific structures have their fields
// decoded.
CapabilityList capabilities(const ConfigSpace& space);

// The name the PCI specifications give a capability ID, or "unknown (0xNN)".
std::string capabilityName(uint8_t id);

// The offset of the first capability with `id` in the list, or 0.
size_t findCapability(const ConfigSpace& space, uint8_t id);
