/*
 * Shows the memory map as a scrolling list with one line per region: start, end, size, indented
 * name and, when STRICT_DEVMEM is enforced, a refusal mark. The map is loaded through the supplied
 * loader the first time the page is shown and again on F5. A line the list reports as chosen
 * passes its region's start to the open callback. Because the page writes through the map pointer
 * it was given, a reload replaces the map for every holder of that pointer.
 */
#include "map_page.hpp"

#include <algorithm>
#include <utility>

#include <ftxui/component/event.hpp>
#include <ftxui/dom/elements.hpp>

#include "utils/hex.hpp"
#include "utils/readable_size.hpp"
#include "utils/scroll_list.hpp"

using namespace ftxui;

namespace {

constexpr int kWidth = 78;  // inside the list's border
constexpr int kRows = 16;
constexpr size_t kSizeWidth = 10;  // "1023.9 KiB"
constexpr const char* kRefused = " refused ";
// The width of kRefused, which is also the width of the blank string that stands in for it.
constexpr size_t kRefusedWidth = 9;

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string alignedRight(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Counts hexadecimal digits, at least one: 0 gives 1, 0xfff gives 3 and 0x100000000 gives 9.
int hexDigitsOf(uint64_t value) {
  int digits = 1;
  while ((value >>= 4) != 0) {
    ++digits;
  }
  return digits;
}

std::string iomemReason(IomemState state) {
  switch (state) {
    case IomemState::Missing:
      return "no /proc/iomem";
    case IomemState::AllZero:
      return "/proc/iomem shows only zeros";
    case IomemState::NoRegions:
      return "/proc/iomem lists no regions";
    case IomemState::Usable:
      break;
  }
  // Usable has no reason to give, and the firmware map is only chosen when /proc/iomem was not
  // usable.
  return "";
}

}  // namespace

MapPage::MapPage(MemoryMap* map, std::function<MemoryMap()> load,
                 std::function<void(uint64_t)> open)
    : mMap(map),
      mLoad(std::move(load)),
      mOpen(std::move(open)),
      mList(std::make_shared<ScrollList>(
          kRows, [this] { return mMap->regions.size(); },
          [this](size_t index) { return drawRegion(index); },
          [this](size_t index) { mOpen(mMap->regions[index].start); })),
      mContainer(CatchEvent(mList, [this](const Event& event) {
        if (event != Event::F5) {
          return false;
        }
        reload();
        return true;
      })) {}

MapPage::~MapPage() = default;

Component MapPage::getComponent() {
  return Renderer(mContainer, [this] { return draw(); });
}

void MapPage::shown() {
  // Loads only on first view; after that the map stays as it is until F5 reloads it.
  if (!mLoaded) {
    reload();
  }
}

void MapPage::reload() {
  *mMap = mLoad();
  mLoaded = true;
  uint64_t highest = 0;
  for (const auto& region : mMap->regions) {
    highest = std::max(highest, region.end);
  }
  // Addresses take at least 8 digits, and more when the highest end needs them: an end of
  // 0x47fffffff widens both address columns to 9.
  mAddressDigits = std::max(8, hexDigitsOf(highest));
  mList->linesChanged();
}

Element MapPage::draw() {
  Element content = mMap->regions.empty() ? paragraph(noRegionsNote()) : mList->Render();
  return vbox({
      text(sourceLine()),
      text(strictDevmemLine()),
      // In an hbox, which gives it no more than its width: the page's frame is a column wider.
      hbox({window(text(columnTitles()),
                   std::move(content) | size(WIDTH, EQUAL, kWidth) | size(HEIGHT, EQUAL, kRows))}),
  });
}

std::string MapPage::drawRegion(size_t index) {
  const MemoryRegion& region = mMap->regions[index];
  // The list puts a space before each line.
  std::string line = toHex(region.start, mAddressDigits) + "-" + toHex(region.end, mAddressDigits) +
                     "  " + alignedRight(readableSize(region.start, region.end), kSizeWidth) + "  ";
  // The name gets what remains of the 77 columns left after the list's leading space. Example:
  // with 8-digit addresses and a 10-character size, the prefix is 8+1+8+2+10+2 = 31, which leaves
  // 46 columns, or 37 when the refusal column takes 9.
  const size_t nameWidth =
      static_cast<size_t>(kWidth) - 1 - line.size() - (marksRefusals() ? kRefusedWidth : 0);
  // Indents the name two spaces per depth level; padded both fills and cuts the result to
  // nameWidth, so the refusal column stays aligned.
  line += padded(std::string(2 * static_cast<size_t>(region.depth), ' ') + region.name, nameWidth);
  if (marksRefusals()) {
    line += refusedUnderStrictDevmem(mMap->regions, index) ? kRefused : "         ";
  }
  return line;
}

std::string MapPage::sourceLine() const {
  const size_t count = mMap->regions.size();
  const std::string regions = ", " + std::to_string(count) + (count == 1 ? " region" : " regions");
  switch (mMap->source) {
    case MapSource::Iomem:
      return " * Map : /proc/iomem" + regions;
    case MapSource::FirmwareMemmap:
      return " * Map : /sys/firmware/memmap" + regions + " (" + iomemReason(mMap->iomem) + ")";
    case MapSource::None:
      break;
  }
  return " * Map : none";
}

std::string MapPage::strictDevmemLine() const {
  switch (mMap->strictDevmem) {
    case StrictDevmem::Enforced:
      return " * STRICT_DEVMEM : enforced, System RAM above 1 MiB is refused by the kernel";
    case StrictDevmem::NotEnforced:
      return " * STRICT_DEVMEM : not set";
    case StrictDevmem::Unknown:
      break;
  }
  return " * STRICT_DEVMEM : unknown (no kernel configuration says)";
}

std::string MapPage::noRegionsNote() const {
  switch (mMap->iomem) {
    case IomemState::AllZero:
      return "/proc/iomem shows only zeros: the kernel shows its addresses only to a reader with "
             "CAP_SYS_ADMIN (memquill not run as root, or restricted). There is no "
             "/sys/firmware/memmap either.";
    case IomemState::NoRegions:
      return "/proc/iomem lists no regions, and there is no /sys/firmware/memmap.";
    case IomemState::Missing:
    case IomemState::Usable:
      break;
  }
  return "There is no /proc/iomem (is /proc mounted?) and no /sys/firmware/memmap.";
}

std::string MapPage::columnTitles() const {
  const auto digits = static_cast<size_t>(mAddressDigits);
  // Lines up with drawRegion's columns: one space for the list's leading space, address titles
  // padded to the address width, and Size right-aligned in the same 10 columns.
  return " " + padded("Start", digits) + " " + padded("End", digits) + "  " +
         alignedRight("Size", kSizeWidth) + "  Name ";
}

bool MapPage::marksRefusals() const { return mMap->strictDevmem == StrictDevmem::Enforced; }
