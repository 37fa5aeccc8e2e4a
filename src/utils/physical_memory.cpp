#include "utils/physical_memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <csignal>

#include "utils/device_access.hpp"

namespace {

// A page can be mapped and still fault when touched (a device that does not answer, a file
// shorter than the address). The fault then ends the program with the fatal report instead
// of a core dump on a terminal left in raw mode.
sigjmp_buf gTouchFault;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

void onTouchFault(int /*signal*/) {
  siglongjmp(gTouchFault, 1);  // NOLINT(cert-err52-cpp): leaves a signal handler, no C++ frames
}

class TouchFaultGuard {
 public:
  TouchFaultGuard() {
    struct sigaction action = {};
    action.sa_handler = onTouchFault;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &mPreviousBus);
    sigaction(SIGSEGV, &action, &mPreviousSegv);
  }
  ~TouchFaultGuard() {
    sigaction(SIGBUS, &mPreviousBus, nullptr);
    sigaction(SIGSEGV, &mPreviousSegv, nullptr);
  }
  TouchFaultGuard(const TouchFaultGuard&) = delete;
  TouchFaultGuard& operator=(const TouchFaultGuard&) = delete;

 private:
  struct sigaction mPreviousBus = {};
  struct sigaction mPreviousSegv = {};
};

// A device opened for reading only (memquill -r) maps for reading only.
int protectionFor(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDONLY ? PROT_READ : PROT_READ | PROT_WRITE;
}

void* mapPage(int fd, uint64_t pageBase, SourceLocation where) {
  void* page =
      mmap(nullptr, kPageSize, protectionFor(fd), MAP_SHARED, fd, static_cast<off_t>(pageBase));
  if (page == MAP_FAILED) {
    reportErrorAndExit(where);
  }
  return page;
}

void unmapPage(void* page, SourceLocation where) {
  if (munmap(page, kPageSize) != 0) {
    reportErrorAndExit(where);
  }
}

// Calls `touch(index, unit)` for `count` units of `width` bytes from `address` on, in
// ascending order, each unit inside the mapping of the page that holds it. A fault while
// touching is fatal.
template <typename Touch>
void forEachUnit(int fd, uint64_t address, unsigned width, size_t count, SourceLocation where,
                 Touch touch) {
  const TouchFaultGuard guard;
  if (sigsetjmp(gTouchFault, 1) != 0) {  // NOLINT(cert-err52-cpp)
    errno = EFAULT;
    reportErrorAndExit(where);
  }
  size_t done = 0;
  while (done < count) {
    const uint64_t at = address + done * width;
    const uint64_t offset = at & (kPageSize - 1);
    const size_t chunk = std::min<uint64_t>(count - done, (kPageSize - offset) / width);
    void* page = mapPage(fd, at - offset, where);
    volatile uint8_t* units = static_cast<volatile uint8_t*>(page) + offset;
    for (size_t i = 0; i < chunk; ++i) {
      touch(done + i, units + i * width);
    }
    unmapPage(page, where);
    done += chunk;
  }
}

uint64_t loadUnit(const volatile uint8_t* at, unsigned width) {
  switch (width) {
    case 2:
      return memquill_load16(reinterpret_cast<const volatile uint16_t*>(at));
    case 4:
      return memquill_load32(reinterpret_cast<const volatile uint32_t*>(at));
    case 8:
      return memquill_load64(reinterpret_cast<const volatile uint64_t*>(at));
    default:
      return memquill_load8(at);
  }
}

void storeUnit(volatile uint8_t* at, unsigned width, uint64_t value) {
  switch (width) {
    case 2:
      memquill_store16(reinterpret_cast<volatile uint16_t*>(at), static_cast<uint16_t>(value));
      break;
    case 4:
      memquill_store32(reinterpret_cast<volatile uint32_t*>(at), static_cast<uint32_t>(value));
      break;
    case 8:
      memquill_store64(reinterpret_cast<volatile uint64_t*>(at), value);
      break;
    default:
      memquill_store8(at, static_cast<uint8_t>(value));
      break;
  }
}

}  // namespace

void readPhysical(int fd, uint64_t address, uint8_t* out, size_t count, SourceLocation where) {
  forEachUnit(fd, address, 1, count, where,
              [out](size_t i, const volatile uint8_t* unit) { out[i] = memquill_load8(unit); });
}

void readPhysicalUnits(int fd, uint64_t address, unsigned width, uint64_t* out, size_t count,
                       SourceLocation where) {
  forEachUnit(
      fd, address, width, count, where,
      [out, width](size_t i, const volatile uint8_t* unit) { out[i] = loadUnit(unit, width); });
}

void writePhysicalUnit(int fd, uint64_t address, unsigned width, uint64_t value,
                       SourceLocation where) {
  forEachUnit(fd, address, width, 1, where, [width, value](size_t /*i*/, volatile uint8_t* unit) {
    storeUnit(unit, width, value);
  });
}
