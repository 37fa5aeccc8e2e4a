// Each figure beside its floor: the raw system calls the same work cannot do without.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pty.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>
#include <ftxui/dom/node.hpp>
#include <ftxui/screen/screen.hpp>

#include "device_details.hpp"
#include "device_list.hpp"
#include "main_screen.hpp"
#include "pci/pci_ids.hpp"
#include "support/fake_memory.hpp"
#include "utils/config_space_read.hpp"
#include "utils/pci_discovery.hpp"
#include "utils/pci_ids_file.hpp"
#include "utils/physical_memory.hpp"

namespace {

const std::vector<std::string> kIdsPaths(kPciIdsPaths.begin(), kPciIdsPaths.end());

void BM_PciEnumeration(benchmark::State& state) {
  std::vector<PciDeviceEntry> list;
  for (auto _ : state) {
    getPciDeviceList(list);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["functions"] = static_cast<double>(list.size());
}
BENCHMARK(BM_PciEnumeration)->Unit(benchmark::kMillisecond)->MinTime(2);

// 65,536 openat probes of the vendor files, names made beforehand.
void BM_PciEnumerationFloor(benchmark::State& state) {
  std::vector<std::string> names;
  for (unsigned b = 0; b < 256; ++b) {
    for (unsigned d = 0; d < 32; ++d) {
      for (unsigned f = 0; f < 8; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "0000:%02x:%02x.%x/vendor", b, d, f);
        names.emplace_back(name);
      }
    }
  }
  const int dir = open(kPciDevicesDir, O_RDONLY | O_DIRECTORY);
  for (auto _ : state) {
    for (const auto& name : names) {
      const int fd = openat(dir, name.c_str(), O_RDONLY);
      if (fd >= 0) {
        close(fd);
      }
    }
  }
  close(dir);
}
BENCHMARK(BM_PciEnumerationFloor)->Unit(benchmark::kMillisecond)->MinTime(2);

// F5 on the Memory page (map, 256 loads, unmap, 256 new cells) and one 80 x 24 frame.
void BM_RefreshAndRender(benchmark::State& state) {
  FakeMemory memory(1 << 16);
  memory.fillPattern(0, 1 << 16);
  MainScreen mainScreen;
  auto component = mainScreen.getComponent();
  auto screen = ftxui::Screen::Create(ftxui::Dimension::Fixed(80), ftxui::Dimension::Fixed(24));
  for (auto _ : state) {
    component->OnEvent(ftxui::Event::F5);
    ftxui::Render(screen, component->Render());
    benchmark::DoNotOptimize(screen.PixelAt(0, 0));
  }
}
BENCHMARK(BM_RefreshAndRender)->Unit(benchmark::kMicrosecond);

void BM_RefreshFloor(benchmark::State& state) {
  FakeMemory memory(1 << 16);
  memory.fillPattern(0, 1 << 16);
  unsigned sum = 0;
  for (auto _ : state) {
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, memory.fd, 0);
    const volatile unsigned char* bytes = static_cast<const volatile unsigned char*>(page);
    for (int i = 0; i < 256; ++i) {
      sum += bytes[i];
    }
    munmap(page, 4096);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RefreshFloor)->Unit(benchmark::kMicrosecond);

// The real binary in the sandbox, on a terminal of its own: from the start of the sandbox
// to the first frame on the screen. Its floor is the enumeration alone, which start-up runs.
void BM_StartUpToFirstFrame(benchmark::State& state) {
  char image[] = "/tmp/memquill-bench-XXXXXX";
  const int imageFd = mkstemp(image);
  if (imageFd < 0 || ftruncate(imageFd, 1 << 20) != 0) {
    state.SkipWithError("cannot make the memory image");
    return;
  }
  close(imageFd);
  winsize size{};
  size.ws_row = 30;
  size.ws_col = 100;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
      execl(MEMQUILL_SANDBOX, MEMQUILL_SANDBOX, "--binary", MEMQUILL_BINARY, "--image", image,
            static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string shown;
    pollfd ready{terminal, POLLIN, 0};
    while (shown.find("memquill v1.0.0") == std::string::npos && poll(&ready, 1, 10000) > 0) {
      char buffer[4096];
      const ssize_t length = read(terminal, buffer, sizeof buffer);
      if (length <= 0) {
        break;
      }
      shown.append(buffer, static_cast<size_t>(length));
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (write(terminal, "\x03", 1) != 1) {  // Ctrl-C ends the loop
      kill(child, SIGTERM);
    }
    for (char buffer[4096]; read(terminal, buffer, sizeof buffer) > 0;) {
    }
    waitpid(child, nullptr, 0);
    close(terminal);
  }
  unlink(image);
}
BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Resident memory of this process, in bytes.
double residentBytes() {
  long pages = 0;
  long resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
    resident = 0;
  }
  if (statm != nullptr) {
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The resident memory an index of the database adds, measured once: freed memory handed
// back first, so that the index's pages are new ones.
double indexResidentMiB() {
  malloc_trim(0);
  const double before = residentBytes();
  const PciIds kept(readPciIdsFile(kIdsPaths).text);
  benchmark::DoNotOptimize(kept.vendor(0x8086));
  return (residentBytes() - before) / (1 << 20);
}

// The ID database read and indexed, as the Devices page does when first chosen; beside it, in
// the label (the CSV report wants the same counters in every run), the resident memory the
// index adds.
void BM_PciIdsIndex(benchmark::State& state) {
  if (readPciIdsFile(kIdsPaths).path.empty()) {
    state.SkipWithError("pci.ids is not installed");
    return;
  }
  static const double extra = indexResidentMiB();
  state.SetLabel("extra_MiB=" + std::to_string(extra));
  for (auto _ : state) {
    PciIds ids(readPciIdsFile(kIdsPaths).text);
    benchmark::DoNotOptimize(ids.vendor(0x8086));
  }
}
BENCHMARK(BM_PciIdsIndex)->Unit(benchmark::kMillisecond);

void BM_PciIdsRead(benchmark::State& state) {
  for (auto _ : state) {
    PciIdsFile file = readPciIdsFile(kIdsPaths);
    benchmark::DoNotOptimize(file.text.data());
  }
}
BENCHMARK(BM_PciIdsRead)->Unit(benchmark::kMillisecond);

constexpr uint64_t kEcamBase = 0x100000;

// `count` functions in ECAM order from 00:00:0, each a network function with a memory BAR,
// PM, MSI and AER, in a memory file that holds their spaces.
struct FunctionsMemory : FakeMemory {
  explicit FunctionsMemory(size_t count) : FakeMemory(kEcamBase + (count << 12)) {
    mcfgBaseAddress = kEcamBase;
    std::vector<uint8_t> space(4096, 0);
    const uint8_t header[] = {0x86, 0x80, 0xD3, 0x10, 0, 0, 0x10, 0, 0, 0, 0, 0x02};
    std::copy(std::begin(header), std::end(header), space.begin());
    space[0x10] = 0x00;
    space[0x12] = 0xBC;
    space[0x13] = 0xFE;
    space[0x34] = 0x40;
    space[0x40] = 0x01;
    space[0x41] = 0x50;
    space[0x50] = 0x05;
    space[0x100] = 0x01;
    space[0x102] = 0x01;
    for (size_t i = 0; i < count; ++i) {
      const PciDeviceEntry entry{static_cast<uint16_t>(i >> 8), static_cast<uint8_t>(i >> 3 & 31),
                                 static_cast<uint8_t>(i & 7), 0x8086, 0x10D3};
      pciDevices.push_back(entry);
      if (count <= 256) {
        write(ecamAddress(kEcamBase, entry), space);
      }
    }
  }
};

// The list of 256 functions read and drawn page by page, with names; its floor, the header
// reads alone.
void BM_DeviceList256(benchmark::State& state) {
  FunctionsMemory memory(256);
  const PciIds ids(readPciIdsFile(kIdsPaths).text);
  auto screen = ftxui::Screen::Create(ftxui::Dimension::Fixed(78), ftxui::Dimension::Fixed(17));
  for (auto _ : state) {
    DeviceList list(17, &ids, "/nonexistent", [](size_t) {});
    auto component = list.getComponent();
    for (int page = 0; page < 16; ++page) {
      ftxui::Render(screen, component->Render());
      component->OnEvent(ftxui::Event::PageDown);
    }
    benchmark::DoNotOptimize(screen.PixelAt(0, 0));
  }
}
BENCHMARK(BM_DeviceList256)->Unit(benchmark::kMillisecond);

void BM_DeviceList256Floor(benchmark::State& state) {
  FunctionsMemory memory(256);
  for (auto _ : state) {
    for (const PciDeviceEntry& entry : memory.pciDevices) {
      benchmark::DoNotOptimize(readConfigSpace(entry, 16).data());
    }
  }
}
BENCHMARK(BM_DeviceList256Floor)->Unit(benchmark::kMillisecond);

// One function's details: its 4096 bytes read, decoded, laid out and drawn; the floor is the
// 4096 loads.
void BM_DeviceDetails(benchmark::State& state) {
  FunctionsMemory memory(1);
  const PciIds ids(readPciIdsFile(kIdsPaths).text);
  DeviceDetails details(17, &ids, "/nonexistent",
                        {[] {}, [](uint64_t) {}, [](size_t, uint64_t) {}});
  auto component = details.getComponent();
  auto screen = ftxui::Screen::Create(ftxui::Dimension::Fixed(80), ftxui::Dimension::Fixed(20));
  for (auto _ : state) {
    details.open(0);
    ftxui::Render(screen, component->Render());
    benchmark::DoNotOptimize(screen.PixelAt(0, 0));
  }
}
BENCHMARK(BM_DeviceDetails)->Unit(benchmark::kMicrosecond);

void BM_DeviceDetailsFloor(benchmark::State& state) {
  FunctionsMemory memory(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(readConfigSpace(memory.pciDevices[0], kPageSize).data());
  }
}
BENCHMARK(BM_DeviceDetailsFloor)->Unit(benchmark::kMicrosecond);

// A key in a list of 65,536 functions (as a hostile sysfs can list): Page Down and the frame
// it draws, 17 new lines read each time; the floor, those 17 header reads.
void BM_DeviceListKey65536(benchmark::State& state) {
  FunctionsMemory memory(65536);
  const PciIds ids(readPciIdsFile(kIdsPaths).text);
  auto screen = ftxui::Screen::Create(ftxui::Dimension::Fixed(78), ftxui::Dimension::Fixed(17));
  DeviceList list(17, &ids, "/nonexistent", [](size_t) {});
  auto component = list.getComponent();
  ftxui::Render(screen, component->Render());
  for (auto _ : state) {
    component->OnEvent(ftxui::Event::PageDown);
    ftxui::Render(screen, component->Render());
    benchmark::DoNotOptimize(screen.PixelAt(0, 0));
  }
}
BENCHMARK(BM_DeviceListKey65536)->Unit(benchmark::kMillisecond)->Iterations(3000);

void BM_DeviceListKeyFloor(benchmark::State& state) {
  FunctionsMemory memory(65536);
  size_t next = 0;
  for (auto _ : state) {
    for (int line = 0; line < 17; ++line) {
      benchmark::DoNotOptimize(readConfigSpace(memory.pciDevices[next++ % 65536], 16).data());
    }
  }
}
BENCHMARK(BM_DeviceListKeyFloor)->Unit(benchmark::kMillisecond);

// Writes `bytes` to the terminal while reading what comes back into `shown`, then reads on until
// `text` has come; false if the terminal stays silent for 10 s first.
bool writeAndReadUntil(int terminal, const std::string& bytes, std::string& shown,
                       const std::string& text) {
  size_t written = 0;
  while (shown.find(text) == std::string::npos) {
    pollfd ready{terminal, static_cast<short>(POLLIN | (written < bytes.size() ? POLLOUT : 0)), 0};
    if (poll(&ready, 1, 10000) <= 0) {
      return false;
    }
    if ((ready.revents & POLLOUT) != 0) {
      const ssize_t length = write(terminal, bytes.data() + written, bytes.size() - written);
      written += length > 0 ? static_cast<size_t>(length) : 0;
    }
    if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buffer[4096];
      const ssize_t length = read(terminal, buffer, sizeof buffer);
      if (length <= 0) {
        return false;
      }
      shown.append(buffer, static_cast<size_t>(length));
    }
  }
  return true;
}

// Once `ready` has come on the terminal: the time from the paste's first byte written to its
// answer, "ABCDEF", read back; false if either never comes.
bool timePaste(benchmark::State& state, int terminal, const std::string& ready,
               const std::string& paste) {
  fcntl(terminal, F_SETFL, O_NONBLOCK);
  std::string shown;
  if (!writeAndReadUntil(terminal, "", shown, ready)) {
    return false;
  }
  shown.clear();
  const auto start = std::chrono::steady_clock::now();
  const bool answered = writeAndReadUntil(terminal, paste, shown, "ABCDEF");
  state.SetIterationTime(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return answered;
}

// A megabyte pasted into the address field: the paste's markers around the 16 characters the
// field takes and a megabyte more.
std::string megabytePaste() {
  return "\x1b[200~0000000000ABCDEF" + std::string(1 << 20, '7') + "\x1b[201~";
}

// The real binary in the sandbox: from the first byte of a 1 MB paste written to its terminal to
// the frame that shows the field holding the paste's head.
void BM_PasteOneMegabyte(benchmark::State& state) {
  char image[] = "/tmp/memquill-bench-XXXXXX";
  const int imageFd = mkstemp(image);
  if (imageFd < 0 || ftruncate(imageFd, 1 << 20) != 0) {
    state.SkipWithError("cannot make the memory image");
    return;
  }
  close(imageFd);
  const std::string paste = megabytePaste();
  winsize size{};
  size.ws_row = 30;
  size.ws_col = 100;
  for (auto _ : state) {
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
      execl(MEMQUILL_SANDBOX, MEMQUILL_SANDBOX, "--binary", MEMQUILL_BINARY, "--image", image,
            static_cast<char*>(nullptr));
      _exit(127);
    }
    const bool pasted = timePaste(state, terminal, "0x000000F0", paste);
    if (write(terminal, "\x03", 1) != 1) {  // Ctrl-C ends the loop
      kill(child, SIGTERM);
    }
    std::string rest;
    writeAndReadUntil(terminal, "", rest, "end of output");
    waitpid(child, nullptr, 0);
    close(terminal);
    if (!pasted) {
      state.SkipWithError("the paste never showed");
      break;
    }
  }
  unlink(image);
}
BENCHMARK(BM_PasteOneMegabyte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same bytes through a bare terminal to a reader in raw mode that only waits for the end
// marker and answers.
void BM_PasteOneMegabyteFloor(benchmark::State& state) {
  const std::string paste = megabytePaste();
  const std::string end = "\x1b[201~";
  for (auto _ : state) {
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
      termios raw{};
      tcgetattr(STDIN_FILENO, &raw);
      cfmakeraw(&raw);
      tcsetattr(STDIN_FILENO, TCSANOW, &raw);
      std::ignore = write(STDOUT_FILENO, "ready", 5);
      std::string tail;
      char buffer[4096];
      for (ssize_t length; tail.find(end) == std::string::npos &&
                           (length = read(STDIN_FILENO, buffer, sizeof buffer)) > 0;) {
        tail = tail.substr(tail.size() < end.size() ? 0 : tail.size() - end.size()) +
               std::string(buffer, static_cast<size_t>(length));
      }
      std::ignore = write(STDOUT_FILENO, "ABCDEF", 6);
      _exit(0);
    }
    const bool passed = timePaste(state, terminal, "ready", paste);
    waitpid(child, nullptr, 0);
    close(terminal);
    if (!passed) {
      state.SkipWithError("the reader never answered");
      break;
    }
  }
}
BENCHMARK(BM_PasteOneMegabyteFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
