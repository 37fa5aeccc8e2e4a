// Each figure beside its floor: the raw system calls the same work cannot do without.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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

#include "main_screen.hpp"
#include "support/fake_memory.hpp"
#include "utils/pci_discovery.hpp"

namespace {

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
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    std::string shown;
    bool pasted = writeAndReadUntil(terminal, "", shown, "0x000000F0");
    shown.clear();
    const auto start = std::chrono::steady_clock::now();
    pasted = pasted && writeAndReadUntil(terminal, paste, shown, "ABCDEF");
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (write(terminal, "\x03", 1) != 1) {  // Ctrl-C ends the loop
      kill(child, SIGTERM);
    }
    writeAndReadUntil(terminal, "", shown, "end of output");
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
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    std::string shown;
    bool passed = writeAndReadUntil(terminal, "", shown, "ready");
    shown.clear();
    const auto start = std::chrono::steady_clock::now();
    passed = passed && writeAndReadUntil(terminal, paste, shown, "ABCDEF");
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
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
