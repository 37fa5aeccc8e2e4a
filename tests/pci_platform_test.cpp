/*
 * Checks the PCI ids file reader and the sysfs helpers on files made in a new temporary directory.
 * ScratchDir creates a unique directory under /tmp for each test and removes it with all its
 * contents afterwards; write() creates parent directories and returns the new file's path.
 * readPciIdsFile gets candidate paths and a size limit, while boundDriver and resourceText get a
 * root directory and a device entry.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "utils/pci_ids_file.hpp"
#include "utils/pci_sysfs.hpp"

namespace {

class ScratchDir : public ::testing::Test {
 protected:
  ScratchDir() {
    // mkdtemp fills in the XXXXXX of this writable array in place, and dir copies the result.
    char name[] = "/tmp/memquill-pci-XXXXXX";
    dir = mkdtemp(name);
  }
  ~ScratchDir() override { std::filesystem::remove_all(dir); }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
    return path;
  }

  std::string dir;
};

using PciIdsFileTest = ScratchDir;

TEST_F(PciIdsFileTest, TakesTheFirstDatabaseThereIsAndRefusesWhatIsNotOne) {
  const std::string missing = dir + "/missing.ids";
  const std::string second = write("second.ids", "8086  Intel Corporation\n");
  const std::string fifo = dir + "/fifo.ids";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = dir + "/large.ids";
  // One byte over the 1 MiB limit that the reader is given below.
  std::filesystem::resize_file(write("large.ids", ""), (size_t{1} << 20) + 1);

  const struct {
    std::vector<std::string> candidates;
    std::string path;
    std::string text;
    std::string refusal;
  } cases[] = {
      {{missing}, "", "", ""},
      {{missing, second}, second, "8086  Intel Corporation\n", ""},
      {{fifo, second}, fifo, "", "is not a regular file"},  // never waits for a writer
      {{dir, second}, dir, "", "is not a regular file"},
      {{large}, large, "", "is larger than 1 MiB"},
  };
  // The first candidate that exists is taken even when it is refused, so a FIFO or a directory
  // listed first hides "second"; when none exists, path, text and refusal are all empty.
  for (const auto& c : cases) {
    const PciIdsFile file = readPciIdsFile(c.candidates, size_t{1} << 20);
    EXPECT_EQ(file.path, c.path);
    EXPECT_EQ(file.text, c.text);
    EXPECT_EQ(file.refusal, c.refusal);
  }
}

using PciSysfsTest = ScratchDir;

TEST_F(PciSysfsTest, ReadsTheDriverLinkAndTheResourceFile) {
  const PciDeviceEntry bound{0x1A, 0x1F, 3, 0, 0};
  const PciDeviceEntry hostile{0, 2, 0, 0, 0};
  const PciDeviceEntry bare{0, 3, 0, 0, 0};
  // A function's directory is domain 0000, then bus and device as two lower-case hex digits each,
  // then the function: {0x1A, 0x1F, 3} is 0000:1a:1f.3.
  for (const char* function : {"/0000:1a:1f.3", "/0000:00:02.0", "/0000:00:03.0"}) {
    std::filesystem::create_directories(dir + function);
  }
  std::filesystem::create_symlink("../../../bus/pci/drivers/e1000e", dir + "/0000:1a:1f.3/driver");
  std::filesystem::create_symlink("drivers/\x1b[2Jgone", dir + "/0000:00:02.0/driver");
  write("0000:1a:1f.3/resource", "0x00000000febc0000 0x00000000febdffff 0x0000000000040200\n");
  ASSERT_EQ(mkfifo((dir + "/0000:00:02.0/resource").c_str(), 0600), 0);

  EXPECT_EQ(boundDriver(dir, bound), "e1000e");
  // The driver is the link target's last component, with the escape byte shown as "?".
  EXPECT_EQ(boundDriver(dir, hostile), "?[2Jgone");
  EXPECT_EQ(boundDriver(dir, bare), "");
  EXPECT_EQ(
      resourceText(dir, bound),
      std::optional<std::string>("0x00000000febc0000 0x00000000febdffff 0x0000000000040200\n"));
  EXPECT_EQ(resourceText(dir, hostile), std::nullopt);  // a FIFO: never waits for a writer
  // A function with no resource file gives nullopt, as the FIFO does.
  EXPECT_EQ(resourceText(dir, bare), std::nullopt);
}

}  // namespace
