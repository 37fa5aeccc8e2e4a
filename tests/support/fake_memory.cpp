/*
 * Backs the tests' memory with a temporary file. The constructor creates it with mkstemp, sizes it
 * with ftruncate and points each sharedState field it covers at a member of this object; the
 * destructor resets sharedState before closing and unlinking the file. Addresses are file offsets,
 * and the helpers move bytes with pread and pwrite, throwing std::runtime_error on any short
 * transfer.
 */
#include "support/fake_memory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

FakeMemory::FakeMemory(uint64_t size) {
  char path[] = "/tmp/memquill-test-memXXXXXX";
  fd = mkstemp(path);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
    throw std::runtime_error("cannot create the memory file");
  }
  mPath = path;
  // Starting from a fresh SharedState, any field not set below takes the value SharedState{} gives
  // it, not one left by an earlier fixture.
  sharedState = SharedState{};
  sharedState.memFd = &fd;
  sharedState.mcfgBaseAddress = &mcfgBaseAddress;
  sharedState.showChangeValueModal = &showChangeValueModal;
  sharedState.changeAddress = &changeAddress;
  sharedState.changeWidth = &changeWidth;
  sharedState.changeShownValue = &changeShownValue;
  sharedState.showHelpModal = &showHelpModal;
  sharedState.showWriteLogModal = &showWriteLogModal;
  sharedState.writeLog = &writeLog;
  sharedState.showPciDeviceSelectModal = &showPciDeviceSelectModal;
  sharedState.showPciDeviceSummaryModal = &showPciDeviceSummaryModal;
  sharedState.pciDevices = &pciDevices;
  sharedState.showMessageModal = &showMessageModal;
  sharedState.messageText = &messageText;
}

FakeMemory::~FakeMemory() {
  // Reset first, so sharedState holds no pointers into this object once it is gone.
  sharedState = SharedState{};
  close(fd);
  unlink(mPath.c_str());
}

uint8_t FakeMemory::patternByte(uint64_t address) {
  // The address plus its next byte up, cut to 8 bits: 0x1F80 gives 0x1F80 + 0x1F = 0x1F9F, so
  // 0x9F.
  return static_cast<uint8_t>(address + (address >> 8));
}

void FakeMemory::fillPattern(uint64_t address, uint64_t count) {
  // The whole range is built in memory and written with one pwrite, 2 MiB for fillPattern(0,
  // 0x200000).
  std::vector<uint8_t> bytes(count);
  for (uint64_t i = 0; i < count; ++i) {
    bytes[i] = patternByte(address + i);
  }
  if (pwrite(fd, bytes.data(), count, static_cast<off_t>(address)) != static_cast<ssize_t>(count)) {
    throw std::runtime_error("cannot fill the memory file");
  }
}

void FakeMemory::poke(uint64_t address, uint8_t value) {
  if (pwrite(fd, &value, 1, static_cast<off_t>(address)) != 1) {
    throw std::runtime_error("cannot write the memory file");
  }
}

void FakeMemory::write(uint64_t address, const std::vector<uint8_t>& bytes) {
  if (pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(address)) !=
      static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot write the memory file");
  }
}

uint8_t FakeMemory::peek(uint64_t address) const {
  uint8_t value = 0;
  if (pread(fd, &value, 1, static_cast<off_t>(address)) != 1) {
    throw std::runtime_error("cannot read the memory file");
  }
  return value;
}
