#pragma once

#include <cstdint>
#include <string>

// One range of the physical address space as a memory map names it, both ends included. A
// map lists its regions parent first; `parent` is the index of the region that holds this
// one (-1 at the top level) and `depth` its level of nesting (0 at the top).
struct MemoryRegion {
  uint64_t start = 0;
  uint64_t end = 0;
  std::string name;
  int depth = 0;
  int parent = -1;
};
