#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <ftxui/component/component.hpp>
#include <ftxui/component/component_base.hpp>

// A one-line text field that never holds more than it shows: a character that would take the
// text past `limit` characters is dropped as it arrives, so keys that come together (a fast
// typist, a backlog on a slow line) end as the same text as keys typed one by one, and a paste
// (one event holding all its text) is cut to what the field takes. Return
// changes nothing, control characters never enter the text, and Up and Down leave the field at
// once instead of first moving its cursor.
//
// Where `selectable` says the text is one the user will rather replace than edit (the table's
// address), the field selects it whole when it gets the focus or the text is set from outside:
// the first printable character typed replaces it; an editing key ends the selection and edits
// as usual.
class TextField : public ftxui::ComponentBase {
 public:
  TextField(std::string* content, std::string placeholder, size_t limit,
            std::function<bool()> selectable = {});

  bool OnEvent(ftxui::Event event) override;
  ftxui::Element OnRender() override;

  bool selected() const { return mSelected; }

  // A new limit, for the characters typed from now on, and the placeholder shown while empty.
  void setLimit(size_t limit, const std::string& placeholder);

  // Sets the whole text from outside, as a new address for instance: selected if selectable,
  // even when it reads as before.
  void show(const std::string& text);

  // Lets every field under `root` notice a focus that moved to it or a text set from outside.
  // Call after each event that may move the focus, before the next one is handled.
  static void followFocusUnder(ftxui::ComponentBase& root);

 private:
  void followFocus();
  void textReplaced();
  void selectIfSelectable();
  bool insert(const ftxui::Event& event);
  // False when the field is full.
  bool insertCharacter(const std::string& character);

  std::string* mContent;
  std::string mPlaceholder;
  size_t mLimit;
  std::function<bool()> mSelectable;
  int mCursor = 0;
  bool mSelected = false;
  bool mHadFocus = false;
  std::string mKnownText;
  ftxui::Component mInput;
};

// Cuts `text` to at most `limit` characters, never inside a multi-byte character.
void cutToCharacters(std::string& text, size_t limit);
