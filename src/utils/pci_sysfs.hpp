#pragma once

#include <optional>
#include <string>

#include "utils/pci_discovery.hpp"

// What a function's sysfs directory (under the PCI devices directory) says beside its
// configuration space.

// The basename of the function's `driver` link, printable; empty when no driver is bound.
std::string boundDriver(const std::string& devicesDir, const PciDeviceEntry& entry);

// The text of the function's `resource` file (at most 16 KiB of it), or nothing when there is
// no such regular file.
std::optional<std::string> resourceText(const std::string& devicesDir, const PciDeviceEntry& entry);
