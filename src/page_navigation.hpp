#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <ftxui/component/component.hpp>

class DataView;
class TextField;

// The address field, paging and refresh rules that the Memory and PCI pages share.
namespace page_navigation {

// What a page's controls act on: its table and its address field with the field's text, which
// shows the table's address in `digits` hexadecimal digits after every move and refresh.
struct Target {
  DataView* view;
  std::string* addressText;
  int digits;
  TextField* field;     // null while the field itself is being made
  unsigned widestUnit;  // in bytes: F3 cycles the table's width from 1 up to this
  // The highest start address the page may show, where its field cannot show more.
  std::optional<uint64_t> lastStart;
};

// The last start of a table that lies below 4 GiB, and the refusal of any other.
inline constexpr uint64_t kLastStartBelow4GiB = 0xFFFFFF00;
void refuseAbove4GiB();

// Moves the table to the hexadecimal address typed in the field (rounded down to the
// table's unit); refuses an empty or non-hexadecimal text, or an address the page cannot
// show, through the message dialog and keeps it in the field.
void move(const Target& target);

// Moves the table to `address` (in units of `width` bytes, or of the table's width if 0),
// unless the page cannot show it; the field shows it. Whether it moved.
bool moveTo(const Target& target, uint64_t address, unsigned width = 0);

// The previous 0x100 bytes, refused below address 0.
void previous(const Target& target);

// The next 0x100 bytes: past the top of the address space they wrap, unless the page has a
// last start, where they are refused.
void next(const Target& target);

// The table's next unit width: 1, 2, 4 ... `widestUnit` bytes, then 1 again.
void cycleWidth(const Target& target);

// Reads the table again; a half-typed address gives way to the table's.
void refresh(const Target& target);

// A page button (the pages' SimpleButton look) that runs one of the actions above.
ftxui::Component button(const std::string& label, void (*action)(const Target&), Target target);

// The move, previous and next buttons, a space apart; where only ASCII can be shown the move
// button's label is two cells wider and the three touch ("[<-'][<][>]" is as wide as
// "[↵] [◀] [▶]"), so that nothing after them moves.
ftxui::Element moveButtons(const ftxui::Component& move, const ftxui::Component& previous,
                           const ftxui::Component& next);

// The page's table in its box: exactly 17 rows (header and 16 rows), at most 78 columns.
ftxui::Element tableBox(const ftxui::Component& table);

// Cuts an over-long field text to its digits; call before drawing the field.
void cutAddressText(const Target& target);

// Wraps a page's root so that Page Up, Page Down, F2 (to `addressField`), F3, F5 and F6
// (watch the table, or stop) work whichever control has the focus.
ftxui::Component withPageKeys(ftxui::Component page, Target target,
                              const ftxui::Component& addressField);

// The page's address field: at most `digits` characters; the table's address, while it shows
// it, is selected whole when the field gets the focus or the address is set, so typing
// replaces it.
std::shared_ptr<TextField> addressField(const Target& target);

}  // namespace page_navigation
