/*
 * Reads what a function's sysfs directory holds beside its configuration space: the bound driver's
 * name, from the `driver` link, and the raw text of the `resource` file. Both functions build
 * their paths through functionPath.
 */
#include "utils/pci_sysfs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "utils/printable.hpp"

namespace {

constexpr size_t kLongestResourceText = size_t{16} << 10;

// "DEVICES/0000:bb:dd.f/LEAF", in sysfs's lower-case spelling.
std::string functionPath(const std::string& devicesDir, const PciDeviceEntry& entry,
                         const char* leaf) {
  // "/0000:ff:1f.7/" needs 15 bytes with its terminator; a bus past 0xff still fits.
  std::array<char, 32> name{};
  (void)std::snprintf(name.data(), name.size(), "/0000:%02x:%02x.%x/", entry.bus, entry.device,
                      entry.function);
  return devicesDir + name.data() + leaf;
}

}  // namespace

std::string boundDriver(const std::string& devicesDir, const PciDeviceEntry& entry) {
  std::array<char, 4096> target{};
  const ssize_t length =
      readlink(functionPath(devicesDir, entry, "driver").c_str(), target.data(), target.size());
  // A target that fills the whole buffer may be cut, so it counts as no driver.
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) {
    return "";
  }
  std::string driver(target.data(), static_cast<size_t>(length));
  // With no slash, npos + 1 wraps to 0 and nothing is erased.
  driver.erase(0, driver.find_last_of('/') + 1);
  makePrintable(driver);
  return driver;
}

std::optional<std::string> resourceText(const std::string& devicesDir,
                                        const PciDeviceEntry& entry) {
  const int fd =
      open(functionPath(devicesDir, entry, "resource").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat status = {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string text(kLongestResourceText, '\0');
  // One read only: anything it does not return is not in the text.
  const ssize_t length = read(fd, text.data(), text.size());
  close(fd);
  // A failed read gives an empty text, not nothing.
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}
