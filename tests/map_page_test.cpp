/*
 * Tests MapPage, the page that lists memory-map regions. The fixture builds the page over a
 * program-wide MemoryMap with two callbacks: a loader that counts its calls and returns the map
 * staged in mNext, and an opener that records each address the page asks to show. `show` stages a
 * map and calls page.shown(). Each test then draws at 80 by 20 and reads rows and inverted cells
 * to check the header lines, columns, refused marks, scrolling, clicks and the fallback notes from
 * chooseMemoryMap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>
#include <ftxui/component/mouse.hpp>

#include "map/iomem.hpp"
#include "map/memory_map.hpp"
#include "map_page.hpp"
#include "support/screen_text.hpp"

using ftxui::Event;

namespace {

// Two regions are nested one level by two leading spaces. With enforcement, the System RAM from 1
// MiB and the Kernel code inside it are the lines marked refused.
const char* const kIomem =
    "00000000-00000fff : Reserved\n"
    "00001000-0009fbff : System RAM\n"
    "0009fc00-000fffff : Reserved\n"
    "  000f0000-000fffff : System ROM\n"
    "00100000-bfffffff : System RAM\n"
    "  01000000-0232d87f : Kernel code\n"
    "fee00000-fee00fff : Local APIC\n";

// An empty firmware list leaves chooseMemoryMap only the iomem text. Setting strictDevmem
// afterwards lets each test pick the kernel setting without a configuration file.
MemoryMap iomemMap(const std::string& text, StrictDevmem strictDevmem) {
  MemoryMap map = chooseMemoryMap(text, {});
  map.strictDevmem = strictDevmem;
  return map;
}

// `count` top-level regions of 4 KiB, named by number.
std::string manyRegions(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char line[64];
    // For example, i = 2 writes "00002000-00002fff : region 2". The regions are contiguous and all
    // top-level, so region n starts at n * 0x1000, which the scrolling and click tests rely on.
    std::snprintf(line, sizeof line, "%08x-%08x : region %d\n", i * 0x1000, i * 0x1000 + 0xFFF, i);
    text += line;
  }
  return text;
}

class MapPageTest : public ::testing::Test {
 protected:
  // mNext must be staged before shown(), because the loader hands back mNext when the page asks. A
  // second show() loads nothing, so tests that replace the map follow it with F5.
  void show(MemoryMap next) {
    mNext = std::move(next);
    page.shown();
  }
  // At 80 by 20, rows 0 and 1 are the source and STRICT_DEVMEM lines, and row 2 is the box's top
  // border. Rows 3 to 18 hold sixteen list lines, and row 19 is the bottom border.
  RenderedScreen screen() { return RenderedScreen(component, 80, 20); }
  // The list's lines start on row 3, inside the border.
  std::string line(int index) { return screen().cells(1, 3 + index, 78); }
  // The index of the line drawn inverted, or -1.
  int invertedLine() {
    RenderedScreen shown = screen();
    // Column 2 is inside the border on every list line, so only the selection's highlight can
    // invert it.
    for (int y = 0; y < 16; ++y) {
      if (shown.pixelAt(2, 3 + y).inverted) {
        return y;
      }
    }
    return -1;
  }
  // The program's map, which the page overwrites on each load; the Memory page names its region
  // from it.
  MemoryMap map;
  MemoryMap mNext;
  int loads = 0;
  std::vector<uint64_t> opened;
  MapPage page{&map,
               [this] {
                 ++loads;
                 return mNext;
               },
               [this](uint64_t address) { opened.push_back(address); }};
  ftxui::Component component = page.getComponent();
};

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// "─" is one cell but several bytes, so count is in screen cells and not in bytes.
std::string rule(int count) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    line += "─";
  }
  return line;
}

// Sizes come from end - start + 1: 0x9FBFF - 0x1000 + 1 = 650240 bytes, shown as 635 KiB. Each
// nesting level indents the name by two more spaces. A refused line keeps 69 cells for its text
// and ends in " refused ".
TEST_F(MapPageTest, ListsStartEndSizeAndNestedNamesAndMarksWhatStrictDevmemRefuses) {
  show(iomemMap(kIomem, StrictDevmem::Enforced));
  RenderedScreen shown = screen();
  EXPECT_EQ(shown.row(0), padded(" * Map : /proc/iomem, 7 regions", 80));
  EXPECT_EQ(
      shown.row(1),
      padded(" * STRICT_DEVMEM : enforced, System RAM above 1 MiB is refused by the kernel", 80));
  // The header text takes 37 cells, and the 41-cell rule fills the remaining width of 78.
  EXPECT_EQ(shown.row(2), "╭ Start    End             Size  Name " + rule(41) + "╮");
  const std::string refused = " refused ";
  const std::vector<std::string> lines{
      padded(" 00000000-00000FFF       4 KiB  Reserved", 78),
      padded(" 00001000-0009FBFF     635 KiB  System RAM", 78),
      padded(" 0009FC00-000FFFFF     385 KiB  Reserved", 78),
      padded(" 000F0000-000FFFFF      64 KiB    System ROM", 78),
      padded(" 00100000-BFFFFFFF     2.9 GiB  System RAM", 69) + refused,
      padded(" 01000000-0232D87F    19.1 MiB    Kernel code", 69) + refused,
      padded(" FEE00000-FEE00FFF       4 KiB  Local APIC", 78),
      std::string(78, ' '),
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(shown.cells(0, 3 + static_cast<int>(i), 80), "│" + lines[i] + "│") << i;
  }
  EXPECT_EQ(shown.row(19), "╰" + rule(78) + "╯");

  // Not enforced, or not known: nothing is marked. An end above 2^40 widens the columns.
  show(iomemMap(std::string(kIomem) + "10000000000-1ffffffffff : far\n", StrictDevmem::Unknown));
  component->OnEvent(Event::F5);
  shown = screen();
  EXPECT_EQ(shown.row(1), padded(" * STRICT_DEVMEM : unknown (no kernel configuration says)", 80));
  EXPECT_EQ(shown.row(2), "╭ Start       End                Size  Name " + rule(35) + "╮");
  EXPECT_EQ(line(4), padded(" 00000100000-000BFFFFFFF     2.9 GiB  System RAM", 78));
  EXPECT_EQ(line(7), padded(" 10000000000-1FFFFFFFFFF       1 TiB  far", 78));
  show(iomemMap(kIomem, StrictDevmem::NotEnforced));
  component->OnEvent(Event::F5);
  EXPECT_EQ(screen().row(1), padded(" * STRICT_DEVMEM : not set", 80));
  EXPECT_EQ(line(4), padded(" 00100000-BFFFFFFF     2.9 GiB  System RAM", 78));
}

TEST_F(MapPageTest, ReadsTheMapWhenFirstShownAndAgainOnF5) {
  show(iomemMap(kIomem, StrictDevmem::Unknown));
  page.shown();  // chosen again: nothing is read
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(line(0), padded(" 00000000-00000FFF       4 KiB  Reserved", 78));

  // The map changed: F5 shows the new one, the selection where the list still reaches.
  component->OnEvent(Event::End);
  mNext = iomemMap("00000000-00000fff : Reserved\n00001000-0009fbff : System RAM\n",
                   StrictDevmem::Unknown);
  EXPECT_TRUE(component->OnEvent(Event::F5));
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(map.regions.size(), 2u);  // the program's map, which names the Memory page's region
  EXPECT_EQ(screen().row(0), padded(" * Map : /proc/iomem, 2 regions", 80));
  EXPECT_EQ(invertedLine(), 1);
  // Return opens the selected region's start, 0x1000.
  component->OnEvent(Event::Return);
  EXPECT_EQ(opened, std::vector<uint64_t>{0x1000});
}

// Sixteen lines are visible. PageDown from 1 moves to 17, and the view scrolls just enough to show
// it last, from 2. Another PageDown moves to 32, shown from 17. Then 48 is clamped to 39, shown
// from 24. PageUp moves to 23 and puts it on the first line.
TEST_F(MapPageTest, KeysMoveTheSelectionAndKeepItInViewAndReturnOpensIt) {
  show(iomemMap(manyRegions(40), StrictDevmem::Unknown));
  const struct {
    Event key;
    const char* name;
    int selected;    // the region selected afterwards
    int firstShown;  // the region on the first line
  } steps[] = {
      {Event::ArrowDown, "Down", 1, 0},      {Event::PageDown, "PageDown", 17, 2},
      {Event::ArrowUp, "Up", 16, 2},         {Event::PageDown, "PageDown", 32, 17},
      {Event::PageDown, "PageDown", 39, 24}, {Event::PageUp, "PageUp", 23, 23},
      {Event::Home, "Home", 0, 0},           {Event::End, "End", 39, 24},
      {Event::PageUp, "PageUp", 23, 23},     {Event::PageUp, "PageUp", 7, 7},
      {Event::PageUp, "PageUp", 0, 0},
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(component->OnEvent(step.key)) << step.name;
    EXPECT_EQ(invertedLine(), step.selected - step.firstShown) << step.name;
    char first[32];
    std::snprintf(first, sizeof first, " %08X-%08X", step.firstShown * 0x1000,
                  step.firstShown * 0x1000 + 0xFFF);
    EXPECT_EQ(line(0).substr(0, 18), first) << step.name;
  }
  // Up on the first line is left to the page (it goes on to the menu); Down on the last too.
  EXPECT_FALSE(component->OnEvent(Event::ArrowUp));
  component->OnEvent(Event::End);
  EXPECT_FALSE(component->OnEvent(Event::ArrowDown));

  // Keys that arrive together act on the list as it will be drawn.
  component->OnEvent(Event::Home);
  for (const Event& key : {Event::PageDown, Event::ArrowDown, Event::ArrowDown, Event::Return}) {
    component->OnEvent(key);
  }
  EXPECT_EQ(opened, std::vector<uint64_t>{18 * 0x1000});
}

TEST_F(MapPageTest, AClickOpensTheRegionDrawnThereAndOnlyOnceTheListIsDrawn) {
  show(iomemMap(manyRegions(40), StrictDevmem::Unknown));
  component->OnEvent(Event::PageDown);
  component->OnEvent(Event::PageDown);  // regions 17 to 32 are drawn
  screen();
  // Row 5 is the third list line, and the view starts at region 17, so the click opens region 19
  // and selects it.
  component->OnEvent(leftClick(10, 3 + 2));
  EXPECT_EQ(opened, std::vector<uint64_t>{19 * 0x1000});
  EXPECT_EQ(invertedLine(), 2);

  // Clicks on rows outside the list lines open nothing.
  component->OnEvent(leftClick(10, 2));  // the border
  component->OnEvent(leftClick(10, 0));  // the source line
  EXPECT_EQ(opened.size(), 1u);

  // A new list not yet drawn: the click was aimed at lines that are gone.
  mNext = iomemMap(manyRegions(3), StrictDevmem::Unknown);
  component->OnEvent(Event::F5);
  // The line boxes still date from the drawing before F5, so this click is dropped until the new
  // list is drawn.
  component->OnEvent(leftClick(10, 3));
  EXPECT_EQ(opened.size(), 1u);
  screen();
  // Row 8 would be the sixth line, but only three regions exist.
  component->OnEvent(leftClick(10, 3 + 5));  // below the last line
  EXPECT_EQ(opened.size(), 1u);
  component->OnEvent(leftClick(10, 3 + 1));
  EXPECT_EQ(opened, (std::vector<uint64_t>{19 * 0x1000, 0x1000}));
}

// chooseMemoryMap falls back to the firmware entries when iomem is all zeros, missing or without
// regions, and the source line names the reason. Without firmware entries the source is "none" and
// the box shows an explanation instead of lines. The first firmware line spans 0x9FBFF + 1 bytes,
// 639 KiB.
TEST_F(MapPageTest, SaysWhyWhereIomemCannotBeShownAndShowsTheFirmwaresMapInstead) {
  const std::vector<FirmwareMemmapEntry> firmware{{"0x0", "0x9fbff", "System RAM"},
                                                  {"0x100000", "0xbfffffff", "System RAM"}};
  const std::string zeros = "00000000-00000000 : Reserved\n00000000-00000000 : System RAM\n";
  const struct {
    std::optional<std::string> iomem;
    std::vector<FirmwareMemmapEntry> firmware;
    const char* source;
    const char* note;  // the start of what the list's box says, or its first line
  } cases[] = {
      {zeros, firmware, " * Map : /sys/firmware/memmap, 2 regions (/proc/iomem shows only zeros)",
       " 00000000-0009FBFF     639 KiB  System RAM"},
      {std::nullopt, firmware, " * Map : /sys/firmware/memmap, 2 regions (no /proc/iomem)",
       " 00000000-0009FBFF     639 KiB  System RAM"},
      {std::string("junk\n"), firmware,
       " * Map : /sys/firmware/memmap, 2 regions (/proc/iomem lists no regions)",
       " 00000000-0009FBFF     639 KiB  System RAM"},
      {zeros, {}, " * Map : none", "/proc/iomem shows only zeros: the kernel shows its"},
      {std::nullopt, {}, " * Map : none", "There is no /proc/iomem (is /proc mounted?) and no"},
      {std::string(""), {}, " * Map : none", "/proc/iomem lists no regions, and there is no"},
  };
  for (const auto& c : cases) {
    show(chooseMemoryMap(c.iomem, c.firmware));
    // F5 makes the page load again, because every case after the first reuses an already-shown
    // page.
    component->OnEvent(Event::F5);
    RenderedScreen shown = screen();
    EXPECT_EQ(shown.row(0), padded(c.source, 80)) << c.source;
    EXPECT_EQ(shown.cells(1, 3, 78).substr(0, std::string(c.note).size()), c.note) << c.source;
  }
}

}  // namespace
