#pragma once

#include <cstdint>
#include <optional>

#include "pci/config_space.hpp"

// Who a function is, from its header.
struct Identity {
  bool responds;  // a vendor ID of 0xFFFF: nothing answers at this address
  uint16_t vendor;
  uint16_t device;
  uint8_t revision;
  uint8_t programmingInterface;
  uint8_t subclass;
  uint8_t classCode;
  uint8_t headerType;  // without the multi-function bit
  bool multiFunction;
  // Vendor and ID: at 0x2C in a general device's header, at 0x40 in a CardBus bridge's, in
  // the Bridge Subsystem Vendor ID capability of a PCI-to-PCI bridge (nothing without one).
  std::optional<uint16_t> subsystemVendor;
  std::optional<uint16_t> subsystem;
};

Identity decodeIdentity(const ConfigSpace& space);
