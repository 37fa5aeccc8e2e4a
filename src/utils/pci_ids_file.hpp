#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// Where distributions install the PCI ID database: Debian's pci.ids package, then others'.
inline constexpr std::array<const char*, 2> kPciIdsPaths = {"/usr/share/misc/pci.ids",
                                                            "/usr/share/hwdata/pci.ids"};

// The database is about 1.3 MiB; a file past this is not taken for it.
inline constexpr size_t kPciIdsLargest = size_t{16} << 20;

struct PciIdsFile {
  std::string path;     // the first candidate that exists; empty when none does
  std::string text;     // its contents, when read
  std::string refusal;  // why `path` was not read ("is larger than 16 MiB"); empty when it was
};

// Reads the first of `candidates` that exists. A file that is not a regular file (a FIFO, a
// device) or is larger than `largest` is refused, not read: it costs the names, not a hang.
PciIdsFile readPciIdsFile(const std::vector<std::string>& candidates,
                          size_t largest = kPciIdsLargest);
