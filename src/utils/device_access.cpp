#include "utils/device_access.hpp"

// Instrumentation would add its own loads beside the device access; the mappings these
// functions touch are not the sanitizers' to check anyway.
#define MEMQUILL_DEVICE_ACCESS __attribute__((noinline, no_sanitize("address", "undefined")))

extern "C" {

MEMQUILL_DEVICE_ACCESS uint8_t memquill_load8(const volatile uint8_t* at) { return *at; }
MEMQUILL_DEVICE_ACCESS uint16_t memquill_load16(const volatile uint16_t* at) { return *at; }
MEMQUILL_DEVICE_ACCESS uint32_t memquill_load32(const volatile uint32_t* at) { return *at; }
MEMQUILL_DEVICE_ACCESS uint64_t memquill_load64(const volatile uint64_t* at) { return *at; }

MEMQUILL_DEVICE_ACCESS void memquill_store8(volatile uint8_t* at, uint8_t value) { *at = value; }
MEMQUILL_DEVICE_ACCESS void memquill_store16(volatile uint16_t* at, uint16_t value) { *at = value; }
MEMQUILL_DEVICE_ACCESS void memquill_store32(volatile uint32_t* at, uint32_t value) { *at = value; }
MEMQUILL_DEVICE_ACCESS void memquill_store64(volatile uint64_t* at, uint64_t value) { *at = value; }
}
