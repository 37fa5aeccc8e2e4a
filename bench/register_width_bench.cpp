// A table's refresh at each unit width beside its floor: map, 256/w loads of w bytes, unmap.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstdint>

#include "dataview.hpp"
#include "support/fake_memory.hpp"

namespace {

// Each width gets its own benchmark, so the view is set up once outside the timed loop and only
// refresh() is timed.
template <unsigned Width>
void BM_RefreshUnits(benchmark::State& state) {
  // The 64 KiB image with its pattern covers the page at 0x1000 that both this benchmark and its
  // floor read.
  FakeMemory memory(1 << 16);
  memory.fillPattern(0, 1 << 16);
  DataView view(0x1000);
  view.setWidth(Width);
  for (auto _ : state) {
    view.refresh();
  }
}
BENCHMARK_TEMPLATE(BM_RefreshUnits, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_RefreshUnits, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_RefreshUnits, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_RefreshUnits, 8)->Unit(benchmark::kMicrosecond);

template <typename Unit>
void BM_RefreshUnitsFloor(benchmark::State& state) {
  FakeMemory memory(1 << 16);
  memory.fillPattern(0, 1 << 16);
  uint64_t sum = 0;
  for (auto _ : state) {
    // Offset 0x1000 is page-aligned, as mmap requires, and lies inside the 1 << 16 byte image.
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, memory.fd, 0x1000);
    const volatile Unit* units = static_cast<const volatile Unit*>(page);
    // For example, uint32_t gives 256 / 4 = 64 loads of four bytes; volatile keeps each load from
    // being merged or dropped.
    for (unsigned i = 0; i < 256 / sizeof(Unit); ++i) {
      sum += units[i];
    }
    munmap(page, 4096);
  }
  // Only the sum escapes, after the loop, so the timed loop pays for no extra store.
  benchmark::DoNotOptimize(sum);
}
BENCHMARK_TEMPLATE(BM_RefreshUnitsFloor, uint8_t)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_RefreshUnitsFloor, uint16_t)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_RefreshUnitsFloor, uint32_t)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_RefreshUnitsFloor, uint64_t)->Unit(benchmark::kMicrosecond);

}  // namespace
