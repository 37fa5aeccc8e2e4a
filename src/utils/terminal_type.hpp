#pragma once

// Whether a terminal of type `term` (the TERM variable's value, null when it is unset) lets
// memquill move the cursor to any cell. Decided without the terminfo database: no type at all
// (unset or empty) cannot, nor can the terminfo types that lack cursor addressing: "dumb",
// ncurses' names for a type not known ("unknown", "dialup", "network", ...), printers, teletypes
// and the glass terminal. Every other type can.
bool canAddressCursor(const char* term);
