#pragma once

#include <cstdint>
#include <memory>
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
  TextField* field;  // null while the field itself is being made
};

// Moves the table to the hexadecimal address typed in the field; refuses an empty or
// non-hexadecimal text through the message dialog and keeps it in the field.
void move(const Target& target);

// The previous 0x100 bytes, refused below address 0.
void previous(const Target& target);

// The next 0x100 bytes (wrapping past the top of the address space).
void next(const Target& target);

// Reads the table again; a half-typed address gives way to the table's.
void refresh(const Target& target);

// Moves the table to `address`, the field following, for a page that another leads into.
void showAddress(const Target& target, uint64_t address);

// A page button (the pages' SimpleButton look) that runs one of the actions above.
ftxui::Component button(const std::string& label, void (*action)(const Target&), Target target);

// The page's table in its box: exactly 17 rows (header and 16 rows), at most 78 columns.
ftxui::Element tableBox(const ftxui::Component& table);

// Cuts an over-long field text to its digits; call before drawing the field.
void cutAddressText(const Target& target);

// Wraps a page's root so that Page Up, Page Down, F2 (to `addressField`) and F5 work
// whichever control has the focus.
ftxui::Component withPageKeys(ftxui::Component page, Target target,
                              const ftxui::Component& addressField);

// The page's address field: at most `digits` characters; the table's address, while it shows
// it, is selected whole when the field gets the focus or the address is set, so typing
// replaces it.
std::shared_ptr<TextField> addressField(const Target& target);

}  // namespace page_navigation
