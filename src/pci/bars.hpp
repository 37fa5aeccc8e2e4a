#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pci/config_space.hpp"
#include "pci/sysfs_resources.hpp"

// A region a function decodes, from its header: a BAR or the expansion ROM. The size comes
// from the kernel's `resource` lines, never from writing the BAR.
struct Region {
  enum class Kind { Memory, Io, Rom };
  Kind kind;
  int bar;  // the BAR's number; -1 for the ROM
  uint64_t address;
  bool wide = false;          // a 64-bit memory BAR (it takes the next BAR as its upper half)
  bool upperMissing = false;  // a 64-bit memory BAR in the last slot, without an upper half
  bool prefetchable = false;
  bool below1MiB = false;  // a memory BAR of the old "below 1 MiB" type
  bool enabled = true;     // the ROM's enable bit
  std::optional<uint64_t> size{};
};

// The BARs of a general device (six) or a bridge (two), then the expansion ROM. A BAR or ROM
// register that reads 0 and has no size is left out. `resources` is the parsed `resource`
// file, or nothing when there is none: every size is unknown then.
std::vector<Region> decodeRegions(const ConfigSpace& space,
                                  const std::optional<std::vector<SysfsResource>>& resources);

// A PCI-to-PCI bridge's window: what it forwards from its primary to its secondary side.
struct Window {
  enum class Kind { Io, Memory, Prefetchable };
  Kind kind;
  uint64_t base;
  uint64_t limit;
  bool wide;  // 32-bit I/O or 64-bit prefetchable addressing
  bool open() const { return base <= limit; }
};

struct Bridge {
  uint8_t primaryBus;
  uint8_t secondaryBus;
  uint8_t subordinateBus;
  std::vector<Window> windows;  // I/O, memory, prefetchable memory
};

// The bus numbers and windows of a type 1 header.
Bridge decodeBridge(const ConfigSpace& space);
