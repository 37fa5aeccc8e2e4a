/*
 * Reads the kernel's memory-map sources and its strict-devmem setting from files, each read capped
 * in size and refused unless the path is a regular file. readMemoryMap hands the iomem text and
 * the firmware memmap entries to chooseMemoryMap. readStrictDevmem asks the boot config first and
 * falls back to the gzip-compressed config only when the first cannot be read or gives Unknown.
 */
#include "utils/memory_map_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include "utils/gunzip.hpp"

namespace {

// Caps: 4 MiB for the map text, 256 bytes per firmware entry field, 4096 firmware folders, and 16
// MiB for a kernel config, both compressed and unpacked.
constexpr size_t kMaxMapText = size_t{4} << 20;
constexpr size_t kMaxEntryText = 256;
constexpr size_t kMaxFirmwareEntries = 4096;
constexpr size_t kMaxConfigText = size_t{16} << 20;

// A regular file's text, up to `limit` bytes; nothing when it cannot be read.
std::optional<std::string> readRegularFile(const std::string& path, size_t limit) {
  // O_NONBLOCK keeps open from waiting on a FIFO before fstat can reject it.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat status = {};
  std::optional<std::string> text;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    text.emplace();
    std::array<char, 65536> chunk;
    ssize_t length = 0;
    // A chunk can carry the text past the limit, hence the trim below; a failed read discards the
    // whole text.
    while (text->size() < limit && (length = read(fd, chunk.data(), chunk.size())) > 0) {
      text->append(chunk.data(), static_cast<size_t>(length));
    }
    if (length < 0) {
      text.reset();
    } else if (text->size() > limit) {
      text->resize(limit);
    }
  }
  close(fd);
  return text;
}

bool isNumber(const char* name) {
  const std::string_view text = name;
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The folders 0, 1, 2, ... in the order the firmware listed them.
std::vector<FirmwareMemmapEntry> readFirmwareMemmap(const std::string& dir) {
  std::vector<std::pair<unsigned long, std::string>> folders;
  if (DIR* listing = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      // Past 4096 folders the rest are ignored, in the order readdir lists them, not by number.
      if (isNumber(entry->d_name) && folders.size() < kMaxFirmwareEntries) {
        folders.emplace_back(std::strtoul(entry->d_name, nullptr, 10), entry->d_name);
      }
    }
    closedir(listing);
  }
  // Pairs sort by number first, so "10" comes after "9".
  std::sort(folders.begin(), folders.end());
  std::vector<FirmwareMemmapEntry> entries;
  for (const auto& folder : folders) {
    const std::string base = dir + "/" + folder.second + "/";
    // An unreadable field becomes an empty string instead of dropping the entry, so entries keep
    // the folders' count and order.
    entries.push_back({readRegularFile(base + "start", kMaxEntryText).value_or(""),
                       readRegularFile(base + "end", kMaxEntryText).value_or(""),
                       readRegularFile(base + "type", kMaxEntryText).value_or("")});
  }
  return entries;
}

std::string bootConfigPath(const MemoryMapPaths& paths) {
  if (!paths.bootConfig.empty()) {
    return paths.bootConfig;
  }
  struct utsname kernel = {};
  // Without a given path, the running kernel's release names the config; if uname fails, the empty
  // path makes open fail.
  return uname(&kernel) == 0 ? std::string("/boot/config-") + kernel.release : std::string();
}

}  // namespace

MemoryMap readMemoryMap(const MemoryMapPaths& paths) {
  return chooseMemoryMap(readRegularFile(paths.iomem, kMaxMapText),
                         readFirmwareMemmap(paths.firmwareMemmap));
}

StrictDevmem readStrictDevmem(const MemoryMapPaths& paths) {
  if (const auto config = readRegularFile(bootConfigPath(paths), kMaxConfigText)) {
    const StrictDevmem said = strictDevmemIn(*config);
    // Unknown from the boot config falls through to the compressed config.
    if (said != StrictDevmem::Unknown) {
      return said;
    }
  }
  if (const auto compressed = readRegularFile(paths.configGz, kMaxConfigText)) {
    if (const auto config = gunzip(*compressed, kMaxConfigText)) {
      return strictDevmemIn(*config);
    }
  }
  return StrictDevmem::Unknown;
}
