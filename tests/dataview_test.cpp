/*
 * Tests the DataView table. It draws sixteen rows of sixteen bytes, or of wider little-endian
 * units, from a start address read through the fake memory. The tests check labels across the 2^32
 * boundary, rereads on refresh and paging, and keyboard and mouse focus that survives rebuilds.
 * Activating a unit must publish its address, width and table for the change dialog. tableRow and
 * expectedRow compare drawn rows with FakeMemory::patternByte values, and focusedCell finds the
 * focused cell from its brackets.
 */
#include <gtest/gtest.h>

#include <string>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>
#include <ftxui/component/mouse.hpp>

#include "dataview.hpp"
#include "support/fake_memory.hpp"
#include "support/screen_text.hpp"
#include "utils/hex.hpp"

using ftxui::Event;

namespace {

// The width is 1 + a 12-character label + 16 four-character cells + 1 = 78. The height is one
// header row plus sixteen table rows.
constexpr int kWidth = 78;
constexpr int kHeight = 17;

// The text of table row r (0 to 15), as drawn: " " + label + 16 cells + " ", with the
// focused cell's brackets blanked.
std::string tableRow(RenderedScreen& screen, int r) {
  // Row 0 of the screen is the header, so table row r is screen row r + 1.
  std::string row = screen.row(r + 1);
  for (char& c : row) {
    // The focused cell draws "[EE]" instead of " EE ", so the brackets are blanked to let the row
    // match expectedRow wherever the focus is.
    if (c == '[' || c == ']') {
      c = ' ';
    }
  }
  return row;
}

std::string expectedRow(uint64_t rowAddress, const std::string& label) {
  std::string row = " " + label;
  for (uint64_t i = 0; i < 16; ++i) {
    row += " " + toHex(FakeMemory::patternByte(rowAddress + i), 2) + " ";
  }
  return row + " ";
}

class DataViewTest : public ::testing::Test {
 protected:
  // Only the filled ranges hold data, which leaves room to test a table that crosses 0x100000000.
  FakeMemory memory{0x200000000};  // 8 GiB, sparse: room above 2^32.
};

TEST_F(DataViewTest, ShowsHeaderLabelsAndBytesFromTheStartAddress) {
  memory.fillPattern(0x1000, 0x200);
  DataView view(0x1008);
  auto component = view.getComponent();
  RenderedScreen screen(component, kWidth, kHeight);

  EXPECT_EQ(screen.row(0),
            "              00  01  02  03  04  05  06  07  08  09  0A  0B  0C "
            " 0D  0E  0F  ");
  for (int r = 0; r < 16; ++r) {
    const uint64_t rowAddress = 0x1008 + 16 * r;
    EXPECT_EQ(tableRow(screen, r), expectedRow(rowAddress, " 0x" + toHex(rowAddress, 8) + " "));
  }
}

// Starting at 0xFFFFFF80, row 7 is at 0xFFFFFFF0 and row 8 at 0x100000000. Labels above 2^32 are
// shortened to keep the eight-digit width.
TEST_F(DataViewTest, TableAcrossAPageEndAnd2To32ReadsBothPagesAndAbbreviatesLabels) {
  memory.fillPattern(0xFFFFF000, 0x2000);
  DataView view(0xFFFFFF80);
  auto component = view.getComponent();
  RenderedScreen screen(component, kWidth, kHeight);

  EXPECT_EQ(tableRow(screen, 0), expectedRow(0xFFFFFF80, " 0xFFFFFF80 "));
  EXPECT_EQ(tableRow(screen, 7), expectedRow(0xFFFFFFF0, " 0xFFFFFFF0 "));
  EXPECT_EQ(tableRow(screen, 8), expectedRow(0x100000000, " 0x10..0000 "));
  EXPECT_EQ(tableRow(screen, 15), expectedRow(0x100000070, " 0x10..0070 "));
}

TEST_F(DataViewTest, RefreshAndPagingReadMemoryAgain) {
  memory.fillPattern(0, 0x300);
  DataView view(0x100);
  auto component = view.getComponent();
  // The table was read when it was built, so the poked 0xAB stays hidden (pattern 01 shows) until
  // refresh reads memory again. Column 0 starts at character 13 of the row.
  memory.poke(0x100, 0xAB);
  RenderedScreen before(component, kWidth, kHeight);
  EXPECT_EQ(tableRow(before, 0).substr(13, 4), " 01 ");

  view.refresh();
  RenderedScreen after(component, kWidth, kHeight);
  EXPECT_EQ(tableRow(after, 0).substr(13, 4), " AB ");

  // A page is 0x100 bytes. Two previous pages from 0x200 go to 0x100 and then to 0.
  view.nextPage();
  EXPECT_EQ(view.getAddress(), 0x200u);
  RenderedScreen next(component, kWidth, kHeight);
  EXPECT_EQ(tableRow(next, 0), expectedRow(0x200, " 0x00000200 "));
  view.previousPage();
  view.previousPage();
  EXPECT_EQ(view.getAddress(), 0x0u);
}

TEST_F(DataViewTest, ActivatingACellPublishesItsAddressAndTable) {
  DataView view(0x2000);
  auto component = view.getComponent();
  // Cell 37 is 2*16 + 5, so activating it should publish 0x2000 + 0x25 = 0x2025.
  RenderedScreen(component, kWidth, kHeight);
  // Cell 37: row 2, column 5. Focus starts on cell 0.
  component->OnEvent(Event::ArrowDown);
  component->OnEvent(Event::ArrowDown);
  for (int i = 0; i < 5; ++i) {
    component->OnEvent(Event::ArrowRight);
  }
  EXPECT_TRUE(component->OnEvent(Event::Return));

  EXPECT_EQ(memory.changeAddress, 0x2025u);
  EXPECT_EQ(sharedState.activeDataView, &view);
  EXPECT_TRUE(memory.showChangeValueModal);
}

// Which cell has the focus, read from the brackets the focused ASCII button draws.
int focusedCell(const ftxui::Component& component) {
  RenderedScreen screen(component, kWidth, kHeight);
  for (int r = 0; r < 16; ++r) {
    const std::string row = screen.row(r + 1);
    const auto at = row.find('[');
    if (at != std::string::npos) {
      // Cells start at character 13 and are 4 wide. For example, a '[' at 17 in row 1 is column 1,
      // which is cell 17.
      return 16 * r + static_cast<int>(at - 13) / 4;
    }
  }
  return -1;
}

TEST_F(DataViewTest, UpAndDownMoveWithinAColumnAndStopAtTheEdges) {
  DataView view(0);
  auto component = view.getComponent();
  EXPECT_EQ(focusedCell(component), 0);

  // Up on the first row is not consumed, so the key goes on to the enclosing page.
  EXPECT_FALSE(component->OnEvent(Event::ArrowUp));  // first row: goes on to the page
  EXPECT_EQ(focusedCell(component), 0);
  EXPECT_TRUE(component->OnEvent(Event::ArrowDown));
  EXPECT_EQ(focusedCell(component), 16);
  EXPECT_TRUE(component->OnEvent(Event::ArrowUp));
  EXPECT_EQ(focusedCell(component), 0);

  component->OnEvent(Event::ArrowRight);
  for (int i = 0; i < 14; ++i) {
    EXPECT_TRUE(component->OnEvent(Event::ArrowDown));
  }
  // From cell 1, fourteen Downs reach 1 + 14*16 = 225. One more reaches 241 on the last row, where
  // Down is no longer consumed.
  EXPECT_EQ(focusedCell(component), 225);
  EXPECT_TRUE(component->OnEvent(Event::ArrowDown));
  EXPECT_EQ(focusedCell(component), 241);
  EXPECT_FALSE(component->OnEvent(Event::ArrowDown));  // last row
  EXPECT_EQ(focusedCell(component), 241);

  // Left from a row's first byte selects the label, which hands the focus straight back.
  component->OnEvent(Event::ArrowLeft);
  component->OnEvent(Event::ArrowLeft);
  EXPECT_EQ(focusedCell(component), 240);
  EXPECT_EQ(focusedCell(component), 240);
}

TEST_F(DataViewTest, FocusLandsOnTheFirstByteOfTheSelectedRowAfterARebuild) {
  DataView view(0);
  auto component = view.getComponent();
  focusedCell(component);
  for (int i = 0; i < 3; ++i) {
    component->OnEvent(Event::ArrowDown);
  }
  component->OnEvent(Event::ArrowRight);
  // Cell 49 is row 3, column 1. After the rebuild by refresh, the focus returns to 48, the first
  // byte of that row.
  EXPECT_EQ(focusedCell(component), 49);

  view.refresh();
  EXPECT_EQ(focusedCell(component), 48);
}

TEST_F(DataViewTest, KeysBeforeTheNextDrawingReachTheRebuiltBytes) {
  DataView view(0x1000);
  auto component = view.getComponent();  // never drawn: the keys come in one burst
  component->OnEvent(Event::ArrowDown);
  // Without any drawing, Down then Left through the label lands on row 1's first byte, 0x1010.
  // After nextPage the same row gives 0x1110.
  component->OnEvent(Event::ArrowLeft);  // onto the row label, which hands the focus back
  EXPECT_TRUE(component->OnEvent(Event::Return));
  EXPECT_EQ(memory.changeAddress, 0x1010u);

  memory.showChangeValueModal = false;
  view.nextPage();  // a rebuild leaves row 1 selected
  EXPECT_TRUE(component->OnEvent(Event::Return));
  EXPECT_TRUE(memory.showChangeValueModal);
  EXPECT_EQ(memory.changeAddress, 0x1110u);
}

TEST_F(DataViewTest, AClickReachesOnlyCellsDrawnSinceTheirRebuild) {
  DataView view(0x1000);
  auto component = view.getComponent();
  auto clickOn = [&component](int x, int y) {
    ftxui::Mouse mouse;
    mouse.button = ftxui::Mouse::Left;
    mouse.motion = ftxui::Mouse::Pressed;
    mouse.x = x;
    mouse.y = y;
    component->OnEvent(Event::Mouse("", mouse));
  };
  view.refresh();
  // After a rebuild, cell boxes stay empty until the next drawing, so neither click hits a cell.
  clickOn(0, 0);  // the rebuilt cells' boxes are still empty, at (0, 0)
  clickOn(18, 1);
  EXPECT_FALSE(memory.showChangeValueModal);

  RenderedScreen(component, kWidth, kHeight);
  // Screen row 2 is table row 1, and x = 18 falls in column 1 (characters 17 to 20), so the click
  // hits 0x1011.
  clickOn(18, 2);  // row 1, column 1
  EXPECT_TRUE(memory.showChangeValueModal);
  EXPECT_EQ(memory.changeAddress, 0x1011u);
}

// The little-endian value of the `width` pattern bytes from `address`.
uint64_t patternUnit(uint64_t address, unsigned width) {
  uint64_t value = 0;
  // The bytes are read from the highest address down, so at width 2 the value is p[a+1] << 8 |
  // p[a].
  for (unsigned i = width; i-- > 0;) {
    value = value << 8 | FakeMemory::patternByte(address + i);
  }
  return value;
}

TEST_F(DataViewTest, WiderUnitsShowTheirLittleEndianValuesUnderTheirOffsets) {
  const struct {
    unsigned width;
    const char* header;
  } cases[] = {
      {2, "  16-bit      00    02    04    06    08    0A    0C    0E    "},
      {4, "  32-bit      00        04        08        0C        "},
      {8, "  64-bit      00                08                "},
  };
  memory.fillPattern(0x1000, 0x1100);
  for (const auto& c : cases) {
    // Setting any of these widths aligns 0x1F81 down to 0x1F80. The table then crosses 0x2000 at
    // row 8.
    DataView view(0x1F81);  // across the page end at 0x2000, and not aligned
    view.setWidth(c.width);
    EXPECT_EQ(view.getAddress(), 0x1F80u) << c.width;
    auto component = view.getComponent();
    RenderedScreen screen(component, kWidth, kHeight);
    EXPECT_EQ(screen.row(0).substr(0, std::string(c.header).size()), c.header);
    for (int r = 0; r < 16; ++r) {
      const uint64_t rowAddress = 0x1F80 + 16 * r;
      std::string expected = "  0x" + toHex(rowAddress, 8) + " ";
      for (uint64_t at = rowAddress; at < rowAddress + 16; at += c.width) {
        // Each unit is drawn with 2*width hex digits and a space on each side.
        expected += " " + toHex(patternUnit(at, c.width), 2 * static_cast<int>(c.width)) + " ";
      }
      EXPECT_EQ(tableRow(screen, r).substr(0, expected.size()), expected)
          << c.width << "-byte units, row " << r;
    }
  }
}

// setWidth and setAddress round down to the width. For example, 0x1007 becomes 0x1006 at width 2
// and 0x2005 becomes 0x2000 at width 8. Back at width 1, 0x2103 is kept.
TEST_F(DataViewTest, WiderUnitsKeepTheirAlignmentAndBackToBytesKeepsTheStart) {
  DataView view(0x1007);
  view.setWidth(2);
  EXPECT_EQ(view.getAddress(), 0x1006u);
  view.setAddress(0x2005);
  EXPECT_EQ(view.getAddress(), 0x2004u);
  view.setWidth(8);
  EXPECT_EQ(view.getAddress(), 0x2000u);
  view.nextPage();
  EXPECT_EQ(view.getAddress(), 0x2100u);
  view.setWidth(1);
  view.setAddress(0x2103);
  EXPECT_EQ(view.getAddress(), 0x2103u);
}

// Row 2 starts at 0x2020. Three Rights at width 2 reach 0x2026, while at width 4 a row has four
// units, so nine Rights stop at 0x202C. Twenty Downs and thirteen Ups end back on row 15 - 13 = 2.
TEST_F(DataViewTest, KeysMoveByUnitsAndActivationPublishesTheUnit) {
  const struct {
    unsigned width;
    int rights;  // after two Downs
    uint64_t address;
  } cases[] = {{2, 3, 0x2026}, {4, 3, 0x202C}, {4, 9, 0x202C}, {8, 1, 0x2028}};
  for (const auto& c : cases) {
    DataView view(0x2000);
    view.setWidth(c.width);
    auto component = view.getComponent();
    RenderedScreen(component, kWidth, kHeight);
    component->OnEvent(Event::ArrowDown);
    component->OnEvent(Event::ArrowDown);
    for (int i = 0; i < c.rights; ++i) {
      component->OnEvent(Event::ArrowRight);
    }
    for (int i = 0; i < 20; ++i) {
      component->OnEvent(Event::ArrowDown);  // stays in the column down to the last row
    }
    for (int i = 0; i < 13; ++i) {
      component->OnEvent(Event::ArrowUp);
    }
    memory.showChangeValueModal = false;
    EXPECT_TRUE(component->OnEvent(Event::Return));
    EXPECT_TRUE(memory.showChangeValueModal);
    EXPECT_EQ(memory.changeAddress, c.address) << c.width << " / " << c.rights;
    EXPECT_EQ(memory.changeWidth, c.width);
  }
}

// Both failures must exit with code 1 and name src/dataview.cpp. The faulting page must also
// report the operating system's own error code and text.
TEST(DataViewFailure, RefusedMappingOrFaultingPageIsFatalAndNamesTheDataView) {
  FakeMemory memory{0x10000};
  // An offset the device refuses to map, and a page past the end of the file, which maps
  // but faults when touched.
  EXPECT_EXIT(DataView view(0x8000000000000000), ::testing::ExitedWithCode(1),
              "^Error at line [0-9]+, file src/dataview\\.cpp \\([0-9]+\\) \\[[^]]+\\]\n$");
  EXPECT_EXIT(DataView view(0x20000), ::testing::ExitedWithCode(1),
              "^Error at line [0-9]+, file src/dataview\\.cpp \\(14\\) \\[Bad address\\]\n$");
}

}  // namespace
