#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pci/config_space.hpp"

// One capability structure found in a list, with the fields worth reading decoded into short
// texts ("power state D0").
struct Capability {
  size_t offset;
  uint16_t id;
  std::string name;  // "unknown (0xNN)" for an ID no specification names
  std::vector<std::string> fields;
};

// A list as walked: its structures in list order, and, when the walk had to stop before the
// list's end, why (for instance "loop back to 0x40").
struct CapabilityList {
  std::vector<Capability> entries;
  std::string stop;
};

// Where a list's structures may lie and how its offsets are written.
struct ListRules {
  size_t floor;       // the lowest offset a structure may start at
  size_t headerSize;  // the bytes that hold the ID and the next pointer
  int digits;         // hexadecimal digits of an offset in the texts
};

struct ListWalk {
  std::vector<size_t> offsets;
  std::string stop;
};

// Follows a list from `first` through `next` (a structure's next pointer); a pointer of 0 ends
// it. Stops at a pointer below the floor, not a multiple of 4, whose header runs past the end
// of the space, or seen before, so that any bytes give a walk of at most size / 4 steps.
ListWalk walkList(const ConfigSpace& space, size_t first, const ListRules& rules,
                  size_t (*next)(const ConfigSpace&, size_t));

// "0x" and `digits` upper-case hexadecimal digits.
std::string hexText(uint64_t value, int digits);

// The names of the bits set in `bits`, comma-separated ("none" when none is set); a set bit
// without a name reads "bit N".
struct BitName {
  int bit;
  const char* name;
};
std::string setBitNames(uint32_t bits, const std::vector<BitName>& names);
