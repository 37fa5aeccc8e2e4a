/*
 * Finds PCI functions by probing sysfs names for every bus, device and function number and reading
 * each one's vendor and device files. It also loads the ACPI MCFG image and checks whether an ECAM
 * window can hold the functions found. getPciDeviceList fills the list that ecamWindowFits checks.
 * ecamWindowFits uses ecamAddress with base 0 to get each function's offset in the window.
 */
#include "utils/pci_discovery.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

#include "utils/hex.hpp"

void readMcfgTable(McfgTable& table, const char* path) {
  std::memset(&table, 0, sizeof table);
  std::ifstream file(path, std::ios::binary);
  // A missing file leaves the header zero, so mcfgTableUsable then finds no signature.
  file.read(reinterpret_cast<char*>(&table), sizeof table);
}

namespace {

// The first word of a sysfs identifier file ("0x8086\n") as a 16-bit value.
std::optional<uint16_t> readIdentifier(int dirFd, const char* name) {
  // Non-blocking: a FIFO or a device where a sysfs file should be must not stall start-up.
  const int fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return std::nullopt;
  }
  char text[32];
  // At most 31 bytes, so the terminator at text[length] stays inside the buffer; a FIFO without a
  // writer reads 0 bytes and gives nothing.
  const ssize_t length = read(fd, text, sizeof text - 1);
  close(fd);
  if (length <= 0) {
    return std::nullopt;
  }
  text[length] = '\0';
  char* end = nullptr;
  errno = 0;
  // Base 16 accepts the "0x" prefix and stops at the newline, so "0x8086\n" gives 0x8086.
  const unsigned long value = std::strtoul(text, &end, 16);
  if (end == text || errno == ERANGE) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

// Writes exactly `digits` lower-case digits, right to left, with no terminator; higher digits are
// dropped, e.g. 0x1a with 2 digits gives "1a".
void putHex(char* at, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = digits - 1; i >= 0; --i) {
    at[i] = kDigits[value & 0xF];
    value >>= 4;
  }
}

}  // namespace

void getPciDeviceList(std::vector<PciDeviceEntry>& list, const char* devicesDir) {
  list.clear();
  const int dirFd = open(devicesDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    return;
  }
  // sysfs spells the names in lower case; "vendor" and "device" have the same length.
  char path[] = "0000:bb:dd.f/vendor";
  // Offset 13 is just past "0000:bb:dd.f/"; the bus digits sit at 5, the device at 8 and the
  // function at 11.
  char* const leaf = path + 13;
  // 256 × 32 × 8 = 65536 probes, one openat each for a function that is not there.
  for (unsigned bus = 0; bus < 256; ++bus) {
    putHex(path + 5, bus, 2);
    for (unsigned device = 0; device < 32; ++device) {
      putHex(path + 8, device, 2);
      for (unsigned function = 0; function < 8; ++function) {
        putHex(path + 11, function, 1);
        // Six bytes replace only the leaf name and leave the terminator in place.
        std::memcpy(leaf, "vendor", 6);
        const auto vendorId = readIdentifier(dirFd, path);
        if (!vendorId) {
          continue;
        }
        std::memcpy(leaf, "device", 6);
        const auto deviceId = readIdentifier(dirFd, path);
        if (!deviceId) {
          continue;
        }
        list.push_back({static_cast<uint16_t>(bus), static_cast<uint8_t>(device),
                        static_cast<uint8_t>(function), *vendorId, *deviceId});
      }
    }
  }
  close(dirFd);
}

bool mcfgTableUsable(const McfgTable& table) {
  uint32_t length = 0;
  std::memcpy(&length, table.header + 4, sizeof length);
  // The length field is copied out, not cast, because the packed header is not aligned; 44 bytes
  // of header plus one 16-byte allocation gives 60.
  return std::memcmp(table.header, "MCFG", 4) == 0 &&
         length >= offsetof(McfgTable, allocations) + sizeof(McfgAllocation);
}

bool ecamWindowFits(uint64_t base, const std::vector<PciDeviceEntry>& devices) {
  constexpr uint64_t kConfigSpaceEnd = 0xFFF;
  constexpr uint64_t kLastAddress = 0xFFFFFFFF;
  return std::all_of(devices.begin(), devices.end(), [base](const PciDeviceEntry& entry) {
    // The offset of the function's last configuration byte, e.g. bus 0xFF, device 31, function 7
    // gives 0x0FFFFFFF, so base may be at most 0xF0000000.
    const uint64_t offset = ecamAddress(0, entry) + kConfigSpaceEnd;
    // Subtracting from the limit, rather than adding to base, cannot wrap; an empty list fits any
    // base.
    return base <= kLastAddress - offset;  // no wrap past 2^64 either
  });
}

uint64_t ecamAddress(uint64_t base, const PciDeviceEntry& entry) {
  // Each bus takes 1 MiB, each device 32 KiB and each function 4 KiB: bus 1, device 2, function 3
  // is 0x113000.
  return base + (uint64_t{entry.bus} << 20) + (uint64_t{entry.device} << 15) +
         (uint64_t{entry.function} << 12);
}

std::string pciDeviceText(const PciDeviceEntry& entry) {
  return toHex(entry.bus, 2) + ":" + toHex(entry.device, 2) + ":" + toHex(entry.function, 1);
}
