#pragma once

#include <cstddef>
#include <string>

// Text from files the program does not control (the PCI ID database, sysfs link names) goes to
// the terminal: a control character there would move the cursor or change the terminal's
// state. Replaces, in place, C0 and C1 controls, DEL and every byte that is not part of
// well-formed UTF-8 with '?'; the length never changes.
void makePrintable(char* text, size_t size);
void makePrintable(std::string& text);
