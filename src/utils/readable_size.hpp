#pragma once

#include <cstdint>
#include <string>

// The size of the range from `start` to `end` (both included) in binary units: the largest
// unit that makes it at least 1, with one decimal cut (not rounded) where it is not a whole
// number of that unit: "4 KiB", "639 KiB", "1.5 GiB", "19.1 MiB", "16 EiB". A text without a
// decimal is exact.
std::string readableSize(uint64_t start, uint64_t end);
