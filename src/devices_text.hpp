#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pci/config_space.hpp"
#include "utils/pci_discovery.hpp"

class PciIds;

// The Devices page's texts, laid out from what the decoders in src/pci return. `ids` is the
// name index, or null when the database is not installed: identifiers then show in
// hexadecimal only.

// What a line of a function's details leads to when the user activates it.
struct DetailLine {
  enum class Target { None, Memory, Configuration };
  std::string text;
  Target target = Target::None;
  uint64_t at = 0;  // a physical address, or an offset in the function's configuration space
};

// One function as read for its details.
struct FunctionReading {
  std::vector<uint8_t> space;            // its configuration space through the ECAM window
  std::optional<std::string> resources;  // its sysfs `resource` text; nothing without one
  std::string driver;                    // the bound driver, empty when none is
};

// Long lines wrap at this width: the page's box is 78 columns wide, less the margin before a line.
inline constexpr size_t kDetailWidth = 77;

std::vector<DetailLine> detailLines(const FunctionReading& reading, const PciIds* ids);

// "BB:DD:F  class: vendor device [driver]"; `header` holds at least the first 16 bytes.
std::string listLine(const PciDeviceEntry& entry, const ConfigSpace& header, const PciIds* ids,
                     const std::string& driver);

// A size in the largest binary unit that divides it ("4 KiB"), or in bytes.
std::string sizeText(uint64_t bytes);
