/*
 * Formats a range's byte count by shifting it down by 10 bits per unit until the next unit would
 * make it zero. 1.5 GiB: whole is 1, rest is 2^29, and (2^29 × 10) >> 30 gives the decimal 5.
 */
#include "utils/readable_size.hpp"

#include <array>

std::string readableSize(uint64_t start, uint64_t end) {
  static constexpr std::array<const char*, 7> kUnits{"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  const uint64_t last = end - start;  // the size less one: 2^64 itself does not fit
  if (last == UINT64_MAX) {
    return "16 EiB";
  }
  const uint64_t size = last + 1;
  size_t unit = 0;
  while (unit + 1 < kUnits.size() && (size >> (10 * (unit + 1))) != 0) {
    ++unit;
  }
  const unsigned shift = 10 * static_cast<unsigned>(unit);
  const uint64_t whole = size >> shift;
  const uint64_t rest = size - (whole << shift);
  std::string text = std::to_string(whole);
  if (rest != 0) {
    text += "." + std::to_string((rest * 10) >> shift);
  }
  return text + " " + kUnits[unit];
}
