/*
 * Tests the memory-map layer against made-up inputs, so nothing under /proc or /sys is read. It
 * covers how an iomem-style text is parsed into nested regions, finding the innermost region that
 * holds an address, and which regions strict devmem refuses. It also covers choosing iomem or the
 * firmware map, size text, limited gunzip, and reading all of these from files. kIomem and
 * kFirmware are shared by several tests. TempTree builds a throwaway directory whose
 * MemoryMapPaths point the readers at files the tests write.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "map/iomem.hpp"
#include "map/memory_map.hpp"
#include "utils/gunzip.hpp"
#include "utils/memory_map_files.hpp"
#include "utils/readable_size.hpp"

namespace fs = std::filesystem;

namespace {

// Two spaces of indent per level mark a child. The sample has a top-level range that overlaps its
// neighbour and a child whose end lies below its start. Its 13 lines give 12 regions in the tests
// below.
const char* const kIomem =
    "00000000-00000fff : Reserved\n"
    "00001000-0009fbff : System RAM\n"
    "0009fc00-000fffff : Reserved\n"
    "  000f0000-000fffff : System ROM\n"
    "00080000-0010ffff : System RAM\n"
    "00110000-bfffffff : System RAM\n"
    "  01000000-0232d87f : Kernel code\n"
    "  02400000-02dfefff : Reserved\n"
    "    02400000-024fffff : inside\n"
    "fee00000-fee00fff : Local APIC\n"
    "4000000000-7fffffffff : PCI Bus 0000:00\n"
    "  4000080000-40000fffff : 0000:00:02.0\n"
    "  4000300000-40002fffff : gone\n";

// Start, end and type as hex text, as the firmware's memmap folders hold them; end is inclusive,
// like iomem's.
const std::vector<FirmwareMemmapEntry> kFirmware{{"0x0", "0x9fbff", "System RAM"},
                                                 {"0x100000", "0xbfffffff", "System RAM"}};

// Worked cases: 0x232D880 is one past Kernel code's end 0x232D87F, so System RAM is the deepest
// holder; 0x2500000 is past "inside" (ends 0x24FFFFF) but within its parent Reserved; 0x4000000000
// is the PCI bus's start but before its child's start 0x4000080000.
TEST(InnermostRegion, IsTheDeepestRegionWhoseWholeChainHoldsTheAddress) {
  const auto regions = parseIomem(kIomem).regions;
  const struct {
    uint64_t address;
    const char* name;  // empty: no region
  } cases[] = {
      {0x0, "Reserved"},
      {0xFFF, "Reserved"},
      {0x1000, "System RAM"},
      {0xF0000, "System ROM"},
      {0xFFFFF, "System ROM"},
      {0x1000000, "Kernel code"},
      {0x232D880, "System RAM"},  // just past the kernel's code
      {0x2400000, "inside"},
      {0x2500000, "Reserved"},
      {0xFEE00800, "Local APIC"},
      {0xFEE01000, ""},  // between regions
      {0x4000080000, "0000:00:02.0"},
      {0x4000000000, "PCI Bus 0000:00"},
      {0xFFFFFFFFFFFFFFFF, ""},
  };
  for (const auto& c : cases) {
    const MemoryRegion* region = innermostRegion(regions, c.address);
    EXPECT_EQ(region != nullptr ? region->name : "", c.name) << std::hex << c.address;
  }
  // A child that its parent does not hold (a hostile file) is not reached outside the parent.
  const auto stray = parseIomem("0-ff : parent\n  1000-1fff : stray\n").regions;
  // The stray child lies in 0x1000-0x1FFF, outside its parent 0x0-0xFF; the search returns nothing
  // rather than the child.
  EXPECT_EQ(innermostRegion(stray, 0x1000), nullptr);
  // Overlapping top-level regions: the first one listed.
  EXPECT_EQ(innermostRegion(parseIomem(kIomem).regions, 0x90000)->start, 0x1000u);
}

// A region counts as refused when it is System RAM, or is held by System RAM, and reaches past
// 0x100000. System RAM at 0x1000-0x9FBFF ends below 1 MiB and is kept. So are Reserved at 0x9FC00,
// which is not RAM, and everything under it.
TEST(RefusedUnderStrictDevmem, IsSystemRamAndWhatItHoldsAboveTheFirstMiB) {
  const auto regions = parseIomem(kIomem).regions;
  std::vector<std::string> refused;
  for (size_t i = 0; i < regions.size(); ++i) {
    if (refusedUnderStrictDevmem(regions, i)) {
      // std::to_string prints the start in decimal, which is why the expected list below is
      // decimal.
      refused.push_back(regions[i].name + "@" + std::to_string(regions[i].start));
    }
  }
  // In hex these starts are 0x80000 (RAM that crosses 1 MiB), 0x110000, 0x1000000, and 0x2400000
  // twice, for Reserved and its child "inside".
  EXPECT_EQ(refused, (std::vector<std::string>{"System RAM@524288", "System RAM@1114112",
                                               "Kernel code@16777216", "Reserved@37748736",
                                               "inside@37748736"}));
}

// An iomem of only zero ranges, as an unprivileged reader sees it, is treated like a missing one.
// Then the firmware map is used. If that map is empty or unparsable, the source is None with no
// regions.
TEST(ChooseMemoryMap, TakesIomemWhereItListsAddressesElseTheFirmwaresMap) {
  const struct {
    const char* name;
    std::optional<std::string> iomem;
    std::vector<FirmwareMemmapEntry> firmware;
    IomemState state;
    MapSource source;
    size_t regions;
  } cases[] = {
      {"usable", std::string(kIomem), kFirmware, IomemState::Usable, MapSource::Iomem, 12},
      {"missing", std::nullopt, kFirmware, IomemState::Missing, MapSource::FirmwareMemmap, 2},
      {"zeros", std::string("00000000-00000000 : System RAM\n"), kFirmware, IomemState::AllZero,
       MapSource::FirmwareMemmap, 2},
      {"empty", std::string(""), kFirmware, IomemState::NoRegions, MapSource::FirmwareMemmap, 2},
      {"zeros, no firmware map",
       std::string("0-0 : System RAM\n"),
       {},
       IomemState::AllZero,
       MapSource::None,
       0},
      {"missing, no firmware map", std::nullopt, {}, IomemState::Missing, MapSource::None, 0},
      {"missing, a damaged firmware map",
       std::nullopt,
       {{"x", "y", "z"}},
       IomemState::Missing,
       MapSource::None,
       0},
  };
  for (const auto& c : cases) {
    const MemoryMap map = chooseMemoryMap(c.iomem, c.firmware);
    EXPECT_EQ(map.iomem, c.state) << c.name;
    EXPECT_EQ(map.source, c.source) << c.name;
    EXPECT_EQ(map.regions.size(), c.regions) << c.name;
    // chooseMemoryMap reads no kernel configuration, so strictDevmem stays Unknown in every case
    // here.
    EXPECT_EQ(map.strictDevmem, StrictDevmem::Unknown) << c.name;
  }
}

TEST(ReadableSize, LargestUnitWithOneDecimalCutWhereNotExact) {
  const struct {
    uint64_t start;
    uint64_t end;
    const char* text;
  } cases[] = {
      {0, 0, "1 B"},
      {0, 1022, "1023 B"},
      {0, 0xFFF, "4 KiB"},
      {0x1000, 0x9FBFF, "635 KiB"},
      {0, 0x17FF, "6 KiB"},
      {0, 0x1BFF, "7 KiB"},
      {0, 0x1CCC, "7.2 KiB"},          // 7.2002 KiB
      {0, 0xFFFFF - 1, "1023.9 KiB"},  // one byte short of a MiB: cut, not rounded up
      {0x100000, 0xBFFFFFFF, "2.9 GiB"},
      {0, 0x5FFFFFFF, "1.5 GiB"},
      {0x1000000, 0x232D87F, "19.1 MiB"},
      {0x100000000, 0x63FFFFFFF, "21 GiB"},
      {0x4000000000, 0x7FFFFFFFFF, "256 GiB"},
      {0, 0x7FFFFFFFFFFFFFFF, "8 EiB"},
      {1, UINT64_MAX, "15.9 EiB"},
      {0, UINT64_MAX, "16 EiB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readableSize(c.start, c.end), c.text) << std::hex << c.start << "-" << c.end;
  }
}

// MAX_WBITS + 16 makes zlib write a gzip header and trailer. deflateBound sizes the buffer so that
// one Z_FINISH call ends the stream.
std::string gzip(const std::string& text) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // total_out is the compressed length; the rest of the bound-sized buffer is cut off.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The 100000 filler bytes compress far below their size, so the limit test checks the unpacked
// size, not the packed one.
TEST(Gunzip, UnpacksGzipAndRefusesDamageOrMoreThanTheLimit) {
  const std::string config = "CONFIG_STRICT_DEVMEM=y\n" + std::string(100000, '#');
  const std::string packed = gzip(config);
  EXPECT_EQ(gunzip(packed, config.size()), config);
  EXPECT_EQ(gunzip(packed, config.size() - 1), std::nullopt);  // a bomb stops at the limit
  EXPECT_EQ(gunzip(packed.substr(0, packed.size() / 2), config.size()), std::nullopt);
  std::string corrupted = packed;
  // A gzip trailer is a 4-byte CRC-32 and then a 4-byte length, so size - 5 is the CRC's last
  // byte.
  corrupted[packed.size() - 5] ^= 0x55;  // the trailer's checksum
  EXPECT_EQ(gunzip(corrupted, config.size()), std::nullopt);
  EXPECT_EQ(gunzip(config, config.size()), std::nullopt);  // not gzip at all
  EXPECT_EQ(gunzip("", 10), std::nullopt);
}

// A throwaway tree per test: mkdtemp fills in the XXXXXX. The destructor removes everything
// written under root, and MemoryMapPaths points each reader there.
class TempTree {
 public:
  TempTree() {
    char name[] = "/tmp/memquill-test-map-XXXXXX";
    root = mkdtemp(name);
    paths.iomem = root + "/iomem";
    paths.firmwareMemmap = root + "/memmap";
    paths.bootConfig = root + "/config";
    paths.configGz = root + "/config.gz";
  }
  ~TempTree() { fs::remove_all(root); }
  void write(const std::string& relative, const std::string& content) const {
    fs::create_directories(fs::path(root + "/" + relative).parent_path());
    // write creates missing parent folders first, so nested paths such as memmap/2/start can be
    // written directly.
    std::ofstream(root + "/" + relative, std::ios::binary) << content;
  }
  std::string root;
  MemoryMapPaths paths;
};

// Folder 10's entry comes first. It has the lower start and sorts first as text, though
// numerically it is the later folder. "extra" is ignored, leaving two regions.
TEST(ReadMemoryMap, ReadsIomemOrFallsBackToTheFirmwareFoldersInTheirOrder) {
  TempTree tree;
  tree.write("memmap/2/start", "0x100000\n");
  tree.write("memmap/2/end", "0xbfffffff\n");
  tree.write("memmap/2/type", "System RAM\n");
  tree.write("memmap/10/start", "0x0\n");
  tree.write("memmap/10/end", "0x9fbff\n");   // and no type file
  tree.write("memmap/extra/start", "0x1\n");  // not an entry's folder
  tree.write("memmap/extra/end", "0x2\n");
  MemoryMap map = readMemoryMap(tree.paths);
  EXPECT_EQ(map.iomem, IomemState::Missing);
  ASSERT_EQ(map.source, MapSource::FirmwareMemmap);
  ASSERT_EQ(map.regions.size(), 2u);
  EXPECT_EQ(map.regions[0].end, 0x9FBFFu);
  EXPECT_EQ(map.regions[0].name, "");
  EXPECT_EQ(map.regions[1].name, "System RAM");

  // Once iomem exists with real addresses, it takes over from the firmware folders.
  tree.write("iomem", kIomem);
  map = readMemoryMap(tree.paths);
  EXPECT_EQ(map.source, MapSource::Iomem);
  EXPECT_EQ(map.regions.size(), 12u);

  // A FIFO where /proc/iomem should be is not read (and does not block): as if missing.
  fs::remove(tree.paths.iomem);
  // A blocking open of a FIFO would wait for a writer; the reader must report Missing and return.
  ASSERT_EQ(mkfifo(tree.paths.iomem.c_str(), 0600), 0);
  EXPECT_EQ(readMemoryMap(tree.paths).iomem, IomemState::Missing);
}

// The boot config decides when it sets or unsets CONFIG_STRICT_DEVMEM. Only when it is silent or
// absent does config.gz decide. A config.gz that is not gzip, or silence in both, gives Unknown.
TEST(ReadStrictDevmem, TheBootConfigurationFirstThenProcConfigGz) {
  const std::string notSet = "# CONFIG_STRICT_DEVMEM is not set\n";
  const struct {
    const char* name;
    std::optional<std::string> boot;
    std::optional<std::string> gz;  // the file's bytes
    StrictDevmem said;
  } cases[] = {
      {"boot says", "CONFIG_STRICT_DEVMEM=y\n", gzip(notSet), StrictDevmem::Enforced},
      {"boot silent, gz says", "CONFIG_X=y\n", gzip(notSet), StrictDevmem::NotEnforced},
      {"only gz", std::nullopt, gzip("CONFIG_STRICT_DEVMEM=y\n"), StrictDevmem::Enforced},
      {"gz not gzip", std::nullopt, "CONFIG_STRICT_DEVMEM=y\n", StrictDevmem::Unknown},
      {"neither", std::nullopt, std::nullopt, StrictDevmem::Unknown},
      {"both silent", "CONFIG_X=y\n", gzip("CONFIG_Y=y\n"), StrictDevmem::Unknown},
  };
  for (const auto& c : cases) {
    // A fresh tree per case, so one case's files cannot answer for the next.
    TempTree tree;
    if (c.boot) {
      tree.write("config", *c.boot);
    }
    if (c.gz) {
      tree.write("config.gz", *c.gz);
    }
    EXPECT_EQ(readStrictDevmem(tree.paths), c.said) << c.name;
  }
}

}  // namespace
