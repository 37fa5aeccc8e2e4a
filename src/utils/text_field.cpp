/*
 * A single-line field that wraps an ftxui Input editing the caller's string. It adds a character
 * limit and a filter that admits only one-cell characters. It also has a selected state: the text
 * shows underlined, and the next typed character replaces all of it. mKnownText holds the content
 * as the field last left it. followFocus runs before each event and each render. It compares
 * mKnownText with *mContent to notice text written from outside, and it notices arriving focus;
 * either case resets the cursor and may select. followFocusUnder runs that check for each
 * TextField in a component tree.
 */
#include "utils/text_field.hpp"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include <ftxui/component/event.hpp>
#include <ftxui/dom/elements.hpp>

#include "utils/printable.hpp"

using namespace ftxui;

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The number of characters (not bytes) of a UTF-8 text.
size_t characterCount(const std::string& text) {
  // Counts lead bytes only: "é1" is 3 bytes but 2 characters.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

bool isEditingKey(const Event& event) {
  return event == Event::ArrowLeft || event == Event::ArrowRight || event == Event::Home ||
         event == Event::End || event == Event::Backspace || event == Event::Delete ||
         event == Event::ArrowLeftCtrl || event == Event::ArrowRightCtrl;
}

}  // namespace

void cutToCharacters(std::string& text, size_t limit) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // With "abc" and limit 2, the third lead byte is at i = 2, which gives "ab"; a shorter text is
    // left unchanged.
    if (!isContinuationByte(text[i]) && count++ == limit) {
      text.resize(i);
      return;
    }
  }
}

TextField::TextField(std::string* content, std::string placeholder, size_t limit,
                     std::function<bool()> selectable)
    : mContent(content),
      mPlaceholder(std::move(placeholder)),
      mLimit(limit),
      mSelectable(std::move(selectable)) {
  InputOption option;
  option.content = content;
  option.placeholder = &mPlaceholder;
  option.multiline = false;
  option.cursor_position = &mCursor;
  option.transform = [this](InputState state) {
    const bool showSelection = mSelected && state.focused;
    Element element = InputOption::Default().transform(std::move(state));
    return showSelection ? element | underlined : element;
  };
  mInput = Input(option);
  Add(mInput);
}

bool TextField::OnEvent(Event event) {
  followFocus();
  // Up and Down go to the container, which moves between fields.
  if (event == Event::ArrowUp || event == Event::ArrowDown) {
    return false;
  }
  // Typed characters always go through the filter and the limit, never straight to the Input.
  if (event.is_character()) {
    return insert(event);
  }
  if (isEditingKey(event)) {
    // Moving or deleting ends the selection, so a later character is inserted rather than
    // replacing the text.
    mSelected = false;
  }
  const bool handled = mInput->OnEvent(event);
  // Records the field's own edits, so followFocus does not take them for outside writes.
  mKnownText = *mContent;
  return handled;
}

Element TextField::OnRender() {
  followFocus();
  return mInput->Render();
}

// A paste comes as one event holding all its text: its characters go in one by one until one
// finds the field full, so a paste is cut to what the field takes however long it is.
bool TextField::insert(const Event& event) {
  const std::string& text = event.character();
  for (size_t at = 0; at < text.size();) {
    size_t end = at + 1;
    // A character is its lead byte plus the continuation bytes after it.
    while (end < text.size() && isContinuationByte(text[end])) {
      ++end;
    }
    // A character that is not plain is skipped; only a full field stops the loop.
    if (!insertCharacter(text.substr(at, end - at))) {
      break;
    }
    at = end;
  }
  mKnownText = *mContent;
  return true;
}

bool TextField::insertCharacter(const std::string& character) {
  if (!isPlainCharacter(character)) {
    return true;
  }
  if (mSelected) {
    mContent->clear();
    mCursor = 0;
    mSelected = false;
  }
  // The Input inserts at the cursor, so checking the count afterwards and restoring this snapshot
  // is how an overflowing insert is undone.
  const std::string before = *mContent;
  const int cursor = mCursor;
  mInput->OnEvent(Event::Character(character));
  // With limit 4 and "abcd", a fifth character is taken back and the paste stops.
  if (characterCount(*mContent) > mLimit) {
    *mContent = before;
    mCursor = cursor;
    return false;
  }
  return true;
}

void TextField::setLimit(size_t limit, const std::string& placeholder) {
  // The current content is not cut: a text over the new limit stays, and every insert then fails.
  mLimit = limit;
  mPlaceholder = placeholder;
}

void TextField::show(const std::string& text) {
  *mContent = text;
  mKnownText = text;
  textReplaced();
}

void TextField::followFocus() {
  const bool focused = Focused();
  // Focus gained since the previous call.
  const bool arrived = focused && !mHadFocus;
  mHadFocus = focused;
  if (*mContent != mKnownText) {  // written from outside the field
    mKnownText = *mContent;
    textReplaced();
  } else if (arrived) {
    selectIfSelectable();
  }
}

void TextField::textReplaced() {
  mCursor = 0;  // where a full field's cursor does not widen it
  selectIfSelectable();
}

void TextField::selectIfSelectable() {
  // With no callback, the field is never selected.
  mSelected = mSelectable && mSelectable();
  if (mSelected) {
    mCursor = 0;
  }
}

void TextField::followFocusUnder(ComponentBase& root) {
  std::vector<ComponentBase*> pending{&root};
  while (!pending.empty()) {
    ComponentBase& component = *pending.back();
    pending.pop_back();
    // Only an exact TextField matches; a TextField's own children (its Input) are not visited.
    if (typeid(component) == typeid(TextField)) {
      static_cast<TextField&>(component).followFocus();
      continue;
    }
    for (size_t i = 0; i < component.ChildCount(); ++i) {
      pending.push_back(component.ChildAt(i).get());
    }
  }
}
