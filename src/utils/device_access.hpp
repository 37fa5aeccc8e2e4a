#pragma once

#include <cstdint>

// The only places where memquill touches device memory: each function is exactly one
// volatile load or store of its width, kept out of line so that no caller's optimisation
// can split, widen or merge it. The access-width test disassembles these symbols in the
// built binary.
extern "C" {
uint8_t memquill_load8(const volatile uint8_t* at);
uint16_t memquill_load16(const volatile uint16_t* at);
uint32_t memquill_load32(const volatile uint32_t* at);
uint64_t memquill_load64(const volatile uint64_t* at);
void memquill_store8(volatile uint8_t* at, uint8_t value);
void memquill_store16(volatile uint16_t* at, uint16_t value);
void memquill_store32(volatile uint32_t* at, uint32_t value);
void memquill_store64(volatile uint64_t* at, uint64_t value);
}
