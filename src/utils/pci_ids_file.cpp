#include "utils/pci_ids_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Reads the file into a text of its expected size, growing it for a file that grows, up to
// `largest` + 1 bytes: one more is a file past the limit.
bool readAll(int fd, std::string& text, size_t expected, size_t largest) {
  text.resize(std::min(expected, largest) + 1);
  size_t done = 0;
  for (;;) {
    if (done == text.size()) {
      if (done > largest) {
        break;
      }
      text.resize(std::min(2 * done, largest + 1));
    }
    const ssize_t length = read(fd, text.data() + done, text.size() - done);
    if (length < 0 && errno == EINTR) {
      continue;
    }
    if (length <= 0) {
      break;
    }
    done += static_cast<size_t>(length);
  }
  text.resize(done);
  return done <= largest;
}

void readFile(int fd, PciIdsFile& file, size_t largest) {
  struct stat status = {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    file.refusal = "is not a regular file";
    return;
  }
  const std::string tooLarge = "is larger than " + std::to_string(largest >> 20) + " MiB";
  if (static_cast<size_t>(status.st_size) > largest) {
    file.refusal = tooLarge;
    return;
  }
  if (!readAll(fd, file.text, static_cast<size_t>(status.st_size), largest)) {
    file.text.clear();
    file.text.shrink_to_fit();
    file.refusal = tooLarge;
  }
}

}  // namespace

PciIdsFile readPciIdsFile(const std::vector<std::string>& candidates, size_t largest) {
  PciIdsFile file;
  for (const std::string& path : candidates) {
    // Non-blocking: a FIFO put there must not stall the page.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
      continue;
    }
    file.path = path;
    if (fd < 0) {
      file.refusal = std::string("cannot be read (") + std::strerror(errno) + ")";
      return file;
    }
    readFile(fd, file, largest);
    close(fd);
    return file;
  }
  return file;
}
