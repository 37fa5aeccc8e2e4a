#pragma once

#include <cstddef>
#include <cstdint>

#include "utils/report_error.hpp"

// Physical memory through the memory device: every access maps the 4 KiB pages it needs, one
// at a time, touches them and unmaps them again, so nothing is ever cached. A failed mapping
// or unmapping is fatal and reported at `where`, the caller's own source location. Pages map
// for reading and writing, or for reading only where `fd` was opened read-only.
//
// Device registers are accessed at their own width: a unit of `width` bytes (1, 2, 4 or 8)
// is one volatile load or store of exactly that width at an address aligned to it, so no
// unit ever spans two pages.

inline constexpr uint64_t kPageSize = 4096;

// Reads `count` bytes from `address` on (wrapping modulo 2^64), one single-byte volatile load
// per byte, in ascending order; each byte comes from a mapping of the page that holds it.
void readPhysical(int fd, uint64_t address, uint8_t* out, size_t count, SourceLocation where);

// Reads `count` units of `width` bytes from `address` on, which is a multiple of `width`:
// one load per unit, ascending, each value as the CPU loads it (little-endian).
void readPhysicalUnits(int fd, uint64_t address, unsigned width, uint64_t* out, size_t count,
                       SourceLocation where);

// Stores the low `width` bytes of `value` at `address`, a multiple of `width`, with one
// volatile store of that width; nothing is read.
void writePhysicalUnit(int fd, uint64_t address, unsigned width, uint64_t value,
                       SourceLocation where);
