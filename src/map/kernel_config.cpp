/*
 * Scans a kernel configuration text for CONFIG_STRICT_DEVMEM one line at a time. Each mention
 * overwrites what the one before it said, so the last mention decides.
 */
#include "map/kernel_config.hpp"

#include "map/map_text.hpp"

namespace {

constexpr std::string_view kAssignment = "CONFIG_STRICT_DEVMEM=";
constexpr std::string_view kNotSet = "# CONFIG_STRICT_DEVMEM is not set";

}  // namespace

StrictDevmem strictDevmemIn(std::string_view config) {
  StrictDevmem said = StrictDevmem::Unknown;
  while (!config.empty()) {
    const size_t newline = config.find('\n');
    const std::string_view line = trimmed(config.substr(0, newline));
    config.remove_prefix(newline == std::string_view::npos ? config.size() : newline + 1);
    if (line == kNotSet) {
      said = StrictDevmem::NotEnforced;
    } else if (line.substr(0, kAssignment.size()) == kAssignment) {
      const std::string_view value = line.substr(kAssignment.size());
      // Any value other than y or n, such as m or an empty value, resets the answer to Unknown.
      said = value == "y"   ? StrictDevmem::Enforced
             : value == "n" ? StrictDevmem::NotEnforced
                            : StrictDevmem::Unknown;
    }
  }
  return said;
}
