#include "utils/pci_ids_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Reads at most `largest` + 1 bytes, so that a file that grows past the limit is seen to.
bool readAll(int fd, std::string& text, size_t largest) {
  text.resize(largest + 1);
  size_t done = 0;
  while (done < text.size()) {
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
  file.text.reserve(static_cast<size_t>(status.st_size) + 1);
  if (!readAll(fd, file.text, largest)) {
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
