/*
 * Walks a capability chain into a bounded list of offsets for the decoders, and formats offsets
 * and flag registers into their texts. The caller decodes each offset that walkList returns.
 */
#include "pci/capability_list.hpp"

#include <algorithm>

#include "utils/hex.hpp"

ListWalk walkList(const ConfigSpace& space, size_t first, const ListRules& rules,
                  size_t (*next)(const ConfigSpace&, size_t)) {
  ListWalk walk;
  // There is one slot per 4-byte-aligned offset. The seen check runs last, after holds has put
  // `at` inside the space, so `at / 4` never passes `size / 4`.
  std::vector<bool> seen(space.size() / 4 + 1);
  for (size_t at = first; at != 0; at = next(space, at)) {
    const std::string pointer = "pointer " + hexText(at, rules.digits);
    if (at < rules.floor) {
      walk.stop = pointer + " below " + hexText(rules.floor, rules.digits);
    } else if (at % 4 != 0) {
      walk.stop = pointer + " not a multiple of 4";
    } else if (!space.holds(at, rules.headerSize)) {
      walk.stop = pointer + " past the end of the space";
    } else if (seen[at / 4]) {
      walk.stop = "loop back to " + hexText(at, rules.digits);
    }
    if (!walk.stop.empty()) {
      break;
    }
    seen[at / 4] = true;
    walk.offsets.push_back(at);
  }
  return walk;
}

std::string hexText(uint64_t value, int digits) { return "0x" + toHex(value, digits); }

std::string setBitNames(uint32_t bits, const std::vector<BitName>& names) {
  std::string text;
  for (int bit = 0; bit < 32; ++bit) {
    if ((bits >> bit & 1) == 0) {
      continue;
    }
    const auto named = std::find_if(names.begin(), names.end(),
                                    [bit](const BitName& name) { return name.bit == bit; });
    // Example: bits 0x11 with only bit 0 named "A" read "A, bit 4".
    text += text.empty() ? "" : ", ";
    text += named != names.end() ? named->name : "bit " + std::to_string(bit);
  }
  return text.empty() ? "none" : text;
}
