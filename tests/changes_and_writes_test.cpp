#include <gtest/gtest.h>

#include <string>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>

#include "change_value_modal.hpp"
#include "dataview.hpp"
#include "main_screen.hpp"
#include "support/fake_memory.hpp"
#include "support/screen_text.hpp"
#include "write_log.hpp"

using ftxui::Event;

namespace {

constexpr int kWidth = 78;
constexpr int kHeight = 17;

// Whether the unit drawn at column x of table row r is set apart as changed.
bool marked(RenderedScreen& screen, int x, int r) {
  const auto& pixel = screen.pixelAt(x, r + 1);
  return pixel.bold && pixel.underlined;
}

class ChangesTest : public ::testing::Test {
 protected:
  ChangesTest() { memory.fillPattern(0, 0x4000); }
  FakeMemory memory{0x4000};
};

TEST_F(ChangesTest, AReadMarksWhatDifferedFromTheLastReadOfTheSameUnitsOnly) {
  DataView view(0x1000);
  auto component = view.getComponent();
  memory.poke(0x1001, 0xEE);
  view.refresh();
  RenderedScreen changed(component, kWidth, kHeight);
  EXPECT_EQ(changed.cells(17, 1, 4), " EE ");
  EXPECT_TRUE(marked(changed, 18, 0));
  EXPECT_FALSE(marked(changed, 14, 0));  // the byte before, unchanged
  EXPECT_FALSE(marked(changed, 22, 0));

  view.refresh();  // unchanged since: plain again
  RenderedScreen same(component, kWidth, kHeight);
  EXPECT_FALSE(marked(same, 18, 0));

  // Another address, or another width, starts with nothing marked.
  memory.poke(0x1101, 0x11);
  view.nextPage();
  RenderedScreen moved(component, kWidth, kHeight);
  EXPECT_FALSE(marked(moved, 18, 0));
  memory.poke(0x1100, 0x22);
  view.setWidth(2);
  RenderedScreen wider(component, kWidth, kHeight);
  EXPECT_FALSE(marked(wider, 15, 0));
  memory.poke(0x1102, 0x33);
  view.refresh();
  RenderedScreen wide(component, kWidth, kHeight);
  EXPECT_FALSE(marked(wide, 15, 0));  // 0x1100
  EXPECT_TRUE(marked(wide, 21, 0));   // 0x1102, a 16-bit unit
}

TEST_F(ChangesTest, AWatchTickShowsNewValuesInPlaceAndLeavesTheFocusWhereItWas) {
  DataView view(0x1000);
  auto component = view.getComponent();
  RenderedScreen(component, kWidth, kHeight);
  component->OnEvent(Event::ArrowDown);
  component->OnEvent(Event::ArrowRight);
  component->OnEvent(Event::ArrowRight);  // on 0x1012
  memory.poke(0x1012, 0xAB);
  view.watchTick();
  RenderedScreen ticked(component, kWidth, kHeight);
  EXPECT_EQ(ticked.cells(21, 2, 4), "[AB]");  // still focused, new value, marked
  EXPECT_TRUE(marked(ticked, 22, 1));
  component->OnEvent(Event::Return);
  EXPECT_EQ(memory.changeAddress, 0x1012u);
  EXPECT_EQ(memory.changeShownValue, 0xABu);
}

class WatchAndWriteLogTest : public ::testing::Test {
 protected:
  WatchAndWriteLogTest() { memory.fillPattern(0, 0x10000); }
  void writeAtFocus(const std::string& value) {
    component->OnEvent(Event::Return);
    for (char c : value) {
      component->OnEvent(Event::Character(c));
    }
    component->OnEvent(Event::Tab);
    component->OnEvent(Event::Return);  // " Submit "
  }
  FakeMemory memory{0x10000};
  MainScreen mainScreen;
  ftxui::Component component = mainScreen.getComponent();
};

TEST_F(WatchAndWriteLogTest, F6WatchesThePageTableButNoTickReadsUnderADialog) {
  EXPECT_FALSE(mainScreen.watching());
  EXPECT_TRUE(component->OnEvent(Event::F6));
  EXPECT_TRUE(mainScreen.watching());
  EXPECT_TRUE(RenderedScreen(component, 80, 24).contains(" watching "));

  memory.poke(0x20, 0x99);
  component->OnEvent(MainScreen::watchTick());
  EXPECT_TRUE(RenderedScreen(component, 80, 24).contains("0x00000020  99  21"));

  component->OnEvent(Event::F1);  // a dialog: ticks wait
  memory.poke(0x20, 0x98);
  component->OnEvent(MainScreen::watchTick());
  component->OnEvent(Event::Escape);
  EXPECT_TRUE(RenderedScreen(component, 80, 24).contains("0x00000020  99  21"));
  component->OnEvent(MainScreen::watchTick());
  EXPECT_TRUE(RenderedScreen(component, 80, 24).contains("0x00000020  98  21"));

  component->OnEvent(Event::F6);
  EXPECT_FALSE(mainScreen.watching());
  memory.poke(0x20, 0x97);
  component->OnEvent(MainScreen::watchTick());
  EXPECT_TRUE(RenderedScreen(component, 80, 24).contains("0x00000020  98  21"));
}

TEST_F(WatchAndWriteLogTest, F7ListsTheWritesAndUndoesTheNewestOneNotUndoneAfterAsking) {
  component->OnEvent(Event::ArrowDown);  // the byte at 0
  writeAtFocus("5A");
  component->OnEvent(Event::ArrowRight);
  component->OnEvent(Event::F3);  // 16-bit: the unit at 0x0 again, after the rebuild
  writeAtFocus("BEEF");
  ASSERT_EQ(memory.writeLog.size(), 2u);
  EXPECT_EQ(memory.writeLog[0].before, 0x00u);
  EXPECT_EQ(memory.writeLog[1].before, 0x015Au);  // what the 16-bit cell showed
  EXPECT_EQ(memory.peek(0), 0xEF);

  component->OnEvent(Event::F7);
  RenderedScreen listed(component, 80, 24);
  EXPECT_TRUE(listed.contains("0x00000000 16-bit 015A -> BEEF"));
  EXPECT_TRUE(listed.contains("0x00000000  8-bit 00 -> 5A"));
  component->OnEvent(Event::Return);  // " Close " has the focus: nothing is undone
  EXPECT_FALSE(memory.showWriteLogModal);
  EXPECT_EQ(memory.peek(0), 0xEF);

  const auto undo = [this] {
    component->OnEvent(Event::F7);
    component->OnEvent(Event::ArrowLeft);
    component->OnEvent(Event::Return);  // " Undo last "
    EXPECT_TRUE(RenderedScreen(component, 80, 24).contains("back to 0x00000000"));
    component->OnEvent(Event::ArrowLeft);
    component->OnEvent(Event::Return);  // " Undo "
    component->OnEvent(Event::Escape);
  };
  undo();
  EXPECT_EQ(memory.peek(0), 0x5A);
  EXPECT_EQ(memory.peek(1), 0x01);
  undo();  // the 8-bit write, not the undo just made
  EXPECT_EQ(memory.peek(0), 0x00);
  ASSERT_EQ(memory.writeLog.size(), 4u);
  EXPECT_TRUE(memory.writeLog[3].undo);
  EXPECT_EQ(memory.writeLog[3].width, 1u);

  component->OnEvent(Event::F7);
  component->OnEvent(Event::ArrowLeft);
  component->OnEvent(Event::Return);  // nothing left: a message, no question
  EXPECT_EQ(memory.messageText, "There is no write of this run left to undo.");
  EXPECT_EQ(memory.peek(0), 0x00);
}

// Whatever F7 does while a change-value dialog is open, the writes of a run must undo back to
// what memory held before the run: each write's "before" is what memory held just before it.
TEST_F(WatchAndWriteLogTest, UndoingEveryWriteGivesBackTheStartEvenAfterAnUndoUnderAnOpenDialog) {
  const auto undoLast = [this] {
    component->OnEvent(Event::F7);
    component->OnEvent(Event::ArrowLeft);
    component->OnEvent(Event::Return);  // " Undo last "
    component->OnEvent(Event::ArrowLeft);
    component->OnEvent(Event::Return);  // " Undo "
    component->OnEvent(Event::Escape);
  };
  component->OnEvent(Event::ArrowDown);  // the byte at 0, 00
  writeAtFocus("5A");
  component->OnEvent(Event::Return);  // a dialog on the byte, which shows 5A
  undoLast();                         // beneath that dialog: 00 again
  for (char c : std::string("77")) {
    component->OnEvent(Event::Character(c));
  }
  component->OnEvent(Event::Tab);
  component->OnEvent(Event::Return);  // " Submit "
  ASSERT_FALSE(memory.showChangeValueModal);
  for (int i = 0; i < 4 && !memory.showMessageModal; ++i) {
    undoLast();
  }
  EXPECT_EQ(memory.peek(0), 0x00);
}

// Every undo mark is on the screen, at every width.
TEST_F(WatchAndWriteLogTest, TheListShowsTheUndoMarksOfA64BitWrite) {
  component->OnEvent(Event::ArrowDown);
  for (int i = 0; i < 3; ++i) {
    component->OnEvent(Event::F3);
  }
  writeAtFocus("1122334455667788");
  component->OnEvent(Event::F7);
  component->OnEvent(Event::ArrowLeft);
  component->OnEvent(Event::Return);
  component->OnEvent(Event::ArrowLeft);
  component->OnEvent(Event::Return);  // undone
  RenderedScreen listed(component, 80, 24);
  EXPECT_TRUE(listed.contains("-> 1122334455667788 undone")) << listed.text();
  EXPECT_TRUE(listed.contains("-> 0706050403020100 undo")) << listed.text();
}

// F1's lines fit the frame.
TEST_F(WatchAndWriteLogTest, EveryHelpLineIsShownWhole) {
  component->OnEvent(Event::F1);
  RenderedScreen help(component, 80, 24);
  EXPECT_TRUE(help.contains("changes are underlined ")) << help.text();
}

TEST(WriteLog, DescribesEachWriteAtItsWidthInWhatADialogHolds) {
  const WriteRecord records[] = {
      {0, 0x1000, 1, 0x0, 0x5A, nullptr},
      {0, 0xFEB00010, 4, 0x12345678, 0x9ABCDEF0, nullptr, false, true},
      {0, 0x8000000000000008, 8, 0x1, 0x2, nullptr, true},
  };
  const char* expected[] = {
      "0x00001000  8-bit 00 -> 5A",
      "0xFEB00010 32-bit 12345678 -> 9ABCDEF0 undone",
      "0x8000000000000008 64-bit 0000000000000001 -> 0000000000000002 undo",
  };
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(describeWrite(records[i]).substr(9), expected[i]);
  }
  // The longest there is, a 64-bit write above 4 GiB that was undone: 78 columns.
  WriteRecord longest = records[2];
  longest.undo = false;
  longest.undone = true;
  EXPECT_EQ(describeWrite(longest).size(), 78U);
}

}  // namespace
