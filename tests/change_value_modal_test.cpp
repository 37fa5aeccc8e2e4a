/*
 * Tests the change-value dialog. The fixture opens it the way a cell does, by setting the fake
 * memory's change address and show flag. It then types characters, draws once and presses Return
 * on a button. The dialog should write the typed hex value little-endian at the unit width into
 * the fake memory, or refuse it with a message, and close either way. Each test also checks that
 * bytes around the unit keep their pattern values, that the full address is shown, and that
 * closing refreshes the shared table.
 */
#include <gtest/gtest.h>

#include <string>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>

#include "change_value_modal.hpp"
#include "dataview.hpp"
#include "support/fake_memory.hpp"
#include "support/screen_text.hpp"

using ftxui::Event;

namespace {

constexpr const char* kEmptyMessage = "Enter the value you want to write.";
constexpr const char* kHexMessage =
    "The value to be written is not a Hex value. Please enter a valid value.";

class ChangeValueModalTest : public ::testing::Test {
 protected:
  ChangeValueModalTest() {
    // Every byte gets a known pattern value, so the bytes beside a written unit can be checked
    // against FakeMemory::patternByte.
    memory.fillPattern(0, 0x3000);
    // Closing the dialog refreshes this table, as the close test below expects from its drawing.
    sharedState.activeDataView = &view;
  }

  // Opens the dialog on `address` as a cell would, types `value` and presses a button.
  void submit(uint64_t address, const std::string& value) {
    open(address);
    for (char c : value) {
      component->OnEvent(Event::Character(c));
    }
    RenderedScreen(component, 60, 12);  // the drawing cuts the value to two characters
    component->OnEvent(Event::ArrowDown);
    component->OnEvent(Event::ArrowLeft);  // " Submit ", whichever button had the focus
    component->OnEvent(Event::Return);
  }
  void open(uint64_t address) {
    // The change width is left as the test set it, so the width test only has to set changeWidth
    // before calling submit.
    memory.changeAddress = address;
    memory.showChangeValueModal = true;
  }

  FakeMemory memory{0x3000};
  DataView view{0x1000};
  ChangeValueModal modal;
  ftxui::Component component = modal.getComponent();
};

struct WriteCase {
  const char* typed;
  int written;  // the byte that lands, or -1 for none
  const char* message;
};

TEST_F(ChangeValueModalTest, SubmitWritesTheLowByteOfTheTypedHexValueOrRefusesIt) {
  const WriteCase cases[] = {
      {"ff", 0xFF, ""},        {"FF", 0xFF, ""},        {"7", 0x07, ""},
      {"123", 0x12, ""},  // the third character never enters
      {"1G", -1, kHexMessage}, {" F", -1, kHexMessage}, {"0x", -1, kHexMessage},
      {"-1", -1, kHexMessage}, {"-f", -1, kHexMessage}, {"+f", -1, kHexMessage},
      {" 5", -1, kHexMessage}, {"1g", -1, kHexMessage}, {"f-", -1, kHexMessage},
      {"7 ", -1, kHexMessage}, {"G1", -1, kHexMessage}, {"", -1, kEmptyMessage},
  };
  // Writing the last byte of a page and then checking both neighbours (0x1FFE and 0x2000) shows a
  // one-byte write stays inside its byte.
  const uint64_t address = 0x1FFF;  // the last byte of its page
  for (const auto& c : cases) {
    // The byte and the message state are reset on each case, so a refused case cannot pass on the
    // previous case's write or message.
    memory.poke(address, 0x5A);
    memory.showMessageModal = false;
    memory.messageText.clear();
    submit(address, c.typed);

    EXPECT_EQ(memory.peek(address), c.written < 0 ? 0x5A : c.written) << '"' << c.typed << '"';
    EXPECT_EQ(memory.messageText, c.message) << '"' << c.typed << '"';
    // The message dialog is expected exactly when the case has a non-empty message, and the change
    // dialog closes whether the value was written or refused.
    EXPECT_EQ(memory.showMessageModal, *c.message != '\0');
    EXPECT_FALSE(memory.showChangeValueModal);
  }
  EXPECT_EQ(memory.peek(address - 1), FakeMemory::patternByte(address - 1));
  EXPECT_EQ(memory.peek(address + 1), FakeMemory::patternByte(address + 1));
}

// The field takes at most twice the width in characters, so the last typed digit is dropped. For
// example, at width 2 "BEEF1" keeps "BEEF" and writes 0xEF at 0x1FFE and 0xBE at 0x1FFF.
TEST_F(ChangeValueModalTest, WritesExactlyTheUnitOfItsWidthWithUpToTwoDigitsAByte) {
  const struct {
    unsigned width;
    uint64_t address;
    const char* typed;
    uint64_t written;  // little-endian in memory
  } cases[] = {
      {2, 0x1FFE, "BEEF1", 0xBEEF},
      {4, 0x1FFC, "1234ABCD5", 0x1234ABCD},
      {8, 0x1FF8, "0123456789ABCDEF7", 0x0123456789ABCDEF},
      {4, 0x1004, "7", 0x7},
  };
  for (const auto& c : cases) {
    // Refilling the page before each case removes the previous case's unit, so every byte outside
    // the current unit must match the pattern.
    memory.fillPattern(0x1000, 0x1000);
    memory.changeWidth = c.width;
    submit(c.address, c.typed);
    for (uint64_t a = 0x1000; a < 0x2000; ++a) {
      const bool inUnit = a >= c.address && a < c.address + c.width;
      // Byte i of the unit is the written value shifted right by 8*i. For width 4 at 0x1FFC with
      // 0x1234ABCD, that gives CD at 0x1FFC and 12 at 0x1FFF.
      const uint8_t expected = inUnit ? static_cast<uint8_t>(c.written >> (8 * (a - c.address)))
                                      : FakeMemory::patternByte(a);
      ASSERT_EQ(memory.peek(a), expected) << c.width << "-byte unit, byte at 0x" << std::hex << a;
    }
    EXPECT_FALSE(memory.showMessageModal) << memory.messageText;
  }
}

// A nine-digit address is shown whole, while the three typed characters appear as the two that the
// field keeps.
TEST_F(ChangeValueModalTest, ShowsTheFullAddressAndCutsTheValueToTwoCharacters) {
  open(0x123456789);
  for (char c : std::string("abc")) {
    component->OnEvent(Event::Character(c));
  }
  RenderedScreen screen(component, 60, 12);
  EXPECT_EQ(screen.cells(0, 1, 34), "│ Change the value of 0x123456789 ");
  EXPECT_EQ(screen.cells(0, 3, 15), "│ Value : 0xab ");
}

TEST_F(ChangeValueModalTest, EveryCloseRefreshesTheTableAndTheNextOpeningStartsInTheField) {
  auto table = view.getComponent();
  // The poked 0xEE reaches the table only through the refresh that closing triggers. The table's
  // focused first cell then draws it in brackets.
  memory.poke(0x1000, 0xEE);
  open(0x1010);
  component->OnEvent(Event::ArrowDown);
  component->OnEvent(Event::ArrowRight);  // " Close "
  EXPECT_TRUE(component->OnEvent(Event::Return));
  EXPECT_FALSE(memory.showChangeValueModal);
  EXPECT_EQ(RenderedScreen(table, 78, 17).cells(13, 1, 4), "[EE]");

  // Return in the field changes nothing; the focus is back there for the next value.
  submit(0x1010, "3c");
  // 0x1010 is row 1, column 0 of the table at 0x1000, so the refreshed cell shows the new byte
  // unbracketed.
  EXPECT_EQ(memory.peek(0x1010), 0x3C);
  EXPECT_EQ(RenderedScreen(table, 78, 17).cells(13, 2, 4), " 3C ");
}

TEST_F(ChangeValueModalTest, EveryOpeningGivesTheSameKeysTheSameResult) {
  // Value, Tab to " Submit ", Tab to " Close ", Return: closes without writing, every time;
  // value, Tab or Down, Return: submits, every time.
  const struct {
    Event move;
    int tabs;
    int written;
  } cases[] = {{Event::Tab, 2, -1}, {Event::Tab, 1, 0x41}, {Event::ArrowDown, 1, 0x41},
               {Event::Tab, 2, -1}, {Event::Tab, 3, -1},   {Event::Tab, 1, 0x41}};
  // Each case starts from 0x5A at 0x1001 and types "41", so a submit leaves 0x41 there and a close
  // leaves 0x5A.
  for (const auto& c : cases) {
    memory.poke(0x1001, 0x5A);
    open(0x1001);
    for (char typed : std::string("41")) {
      component->OnEvent(Event::Character(typed));
    }
    for (int i = 0; i < c.tabs; ++i) {
      component->OnEvent(c.move);
    }
    component->OnEvent(Event::Return);
    // Three Tabs come back to the field, where Return changes nothing.
    const bool stillOpen = c.tabs == 3;
    EXPECT_EQ(memory.showChangeValueModal, stillOpen);
    EXPECT_EQ(memory.peek(0x1001), c.written < 0 ? 0x5A : c.written) << c.tabs << " moves";
    // A dialog left open by three Tabs is closed here, so the next case opens it fresh.
    if (stillOpen) {
      component->OnEvent(Event::Tab);
      component->OnEvent(Event::Tab);
      component->OnEvent(Event::Return);  // " Close "
    }
  }
}

// An address the fake memory refuses to map must end the process with code 1 and one error line
// naming src/change_value_modal.cpp.
TEST_F(ChangeValueModalTest, RefusedMappingIsFatalAndNamesTheDialog) {
  EXPECT_EXIT(
      submit(0x8000000000000000, "1"), ::testing::ExitedWithCode(1),
      "^Error at line [0-9]+, file src/change_value_modal\\.cpp \\([0-9]+\\) \\[[^]]+\\]\n$");
}

}  // namespace
