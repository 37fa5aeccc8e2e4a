#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// One line of a function's sysfs `resource` file: the kernel's view of a BAR (lines 0 to 5),
// the expansion ROM (line 6) or a later resource.
struct SysfsResource {
  uint64_t start = 0;
  uint64_t end = 0;
  uint64_t flags = 0;
  bool readable = false;  // a line that is not three hexadecimal numbers tells nothing

  // end - start + 1 for a resource in use; nothing for an unused (all-zero) or unreadable line.
  std::optional<uint64_t> size() const;
};

// Each line of the file's text in order ("0x%016llx 0x%016llx 0x%016llx"), at most 64 lines.
std::vector<SysfsResource> parseSysfsResources(std::string_view text);
