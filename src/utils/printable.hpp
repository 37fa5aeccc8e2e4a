#pragma once

#include <cstddef>
#include <string>

// Text from files the program does not control (the PCI ID database, sysfs link names) and
// from the user goes to the terminal: a control character there would move the cursor or
// change the terminal's state, and a character that does not take exactly one cell (a
// combining mark, a zero-width or direction mark, a wide ideograph) would put what follows
// it where the changed-cells output does not expect it. Replaces, in place, every byte of
// such characters, of controls and of malformed UTF-8 with '?'; the length never changes.
// What stays: printable ASCII, the letters of Latin, Greek and Cyrillic scripts, and the
// common punctuation, currency and letterlike signs.
void makePrintable(char* text, size_t size);
void makePrintable(std::string& text);

// Whether the one UTF-8 character `character` is one that stays.
bool isPlainCharacter(const std::string& character);
