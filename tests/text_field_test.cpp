#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>

#include "support/screen_text.hpp"
#include "utils/text_field.hpp"

using ftxui::Event;

namespace {

struct LimitCase {
  size_t limit;
  std::vector<std::string> typed;
  const char* held;
};

TEST(TextField, HoldsAtMostItsLimitAsCharactersArriveAndNoControlCharacters) {
  const LimitCase cases[] = {
      {2, {"1", "2", "3"}, "12"},
      {16,
       {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1", "0",
        "0"},
       "0000000000000000"},
      {2, {"é", "ü", "x"}, "éü"},  // whole multi-byte characters, counted as one each
      {3, {"1", "\x01", "\x1B", "\t", "\x7F", "2"}, "12"},
      {3, {"\xC2\x9B", "1", "\xC2\x85", "2"}, "12"},  // C1 controls (CSI, NEL) in UTF-8
      // A paste comes as one event: cut to what the field takes, its controls left out.
      {3, {"1\t2\x1B\xC2\x85x34"}, "12x"},
      {4, {"a", "bcdef"}, "abcd"},
      {2, {"éüx"}, "éü"},
      {16, {std::string(1 << 20, '7')}, "7777777777777777"},
  };
  for (const auto& c : cases) {
    std::string text;
    auto field = ftxui::Make<TextField>(&text, "", c.limit);
    for (const auto& typed : c.typed) {
      field->OnEvent(Event::Character(typed));
    }
    EXPECT_EQ(text, c.held) << "limit " << c.limit;
  }
}

TEST(TextField, OverwritingAFullFieldReplacesInsteadOfBeingRefused) {
  const struct {
    const char* typed;
    const char* held;
  } cases[] = {{"c", "cb"}, {"xyz", "xy"}};  // a key, a paste as long as the field and more
  for (const auto& c : cases) {
    std::string text;
    auto field = ftxui::Make<TextField>(&text, "", 2);
    for (const Event& event : {Event::Character("a"), Event::Character("b"), Event::Home,
                               Event::Insert, Event::Character(c.typed)}) {
      field->OnEvent(event);
    }
    EXPECT_EQ(text, c.held) << c.typed;
  }
}

TEST(CutToCharacters, CutsOnCharacterBoundaries) {
  const struct {
    const char* text;
    size_t limit;
    const char* cut;
  } cases[] = {{"abc", 2, "ab"}, {"éüx", 2, "éü"}, {"ab", 5, "ab"}, {"é", 0, ""}};
  for (const auto& c : cases) {
    std::string text = c.text;
    cutToCharacters(text, c.limit);
    EXPECT_EQ(text, c.cut) << c.text;
  }
}

// An address field beside a button, the address selected while the field shows it.
class SelectingFieldTest : public ::testing::Test {
 protected:
  void send(const Event& event) {
    TextField::followFocusUnder(*row);
    row->OnEvent(event);
    TextField::followFocusUnder(*row);
  }
  void type(const std::string& characters) {
    for (char c : characters) {
      send(Event::Character(c));
    }
  }
  bool drawnSelected() { return RenderedScreen(row, 20, 1).pixelAt(0, 0).underlined; }

  std::string address = "0000000000001000";
  std::string text = address;
  std::shared_ptr<TextField> field =
      std::make_shared<TextField>(&text, "Address", 16, [this] { return text == address; });
  ftxui::Component row = ftxui::Container::Horizontal({field, ftxui::Button("x", [] {})});
};

TEST_F(SelectingFieldTest, TheFirstCharacterTypedOrPastedReplacesTheShownAddress) {
  EXPECT_TRUE(drawnSelected());
  type("1000");
  EXPECT_EQ(text, "1000");
  EXPECT_FALSE(drawnSelected());

  text = address;
  send(Event::Tab);
  send(Event::TabReverse);
  EXPECT_TRUE(drawnSelected());
  send(Event::Character("20000000000000000000"));  // a paste, one event
  EXPECT_EQ(text, "2000000000000000");
  EXPECT_FALSE(drawnSelected());
}

TEST_F(SelectingFieldTest, AnEditingKeyEndsTheSelectionAndEditsAsUsual) {
  const struct {
    Event key;
    const char* after;  // then "1" is typed, which a full field drops
  } cases[] = {
      {Event::ArrowLeft, "0000000000001000"}, {Event::ArrowRight, "0000000000001000"},
      {Event::Home, "0000000000001000"},      {Event::End, "0000000000001000"},
      {Event::Backspace, "0000000000001000"}, {Event::Delete, "1000000000001000"},
  };
  for (const auto& c : cases) {
    text = address;
    send(Event::Tab);  // the focus leaves and comes back: selected
    send(Event::TabReverse);
    EXPECT_TRUE(field->selected());
    send(c.key);
    EXPECT_FALSE(field->selected()) << c.key.DebugString();
    type("1");
    EXPECT_EQ(text, c.after) << c.key.DebugString();
  }
}

TEST_F(SelectingFieldTest, FocusComingBackSelectsTheAddressAgainButNotTypedText) {
  send(Event::ArrowRight);  // ends the selection
  send(Event::Tab);         // to the button
  send(Event::TabReverse);  // and back
  EXPECT_TRUE(drawnSelected());
  type("2");
  EXPECT_EQ(text, "2");

  send(Event::Tab);
  send(Event::TabReverse);
  type("3");
  EXPECT_EQ(text, "23");  // not the table's address: nothing to select

  address = text = "0000000000002000";  // a page move shows the new address
  type("4");
  EXPECT_EQ(text, "4");
}

}  // namespace
