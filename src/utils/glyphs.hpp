#pragma once

#include <string>

#include <ftxui/dom/elements.hpp>

// What the terminal can show, as its locale says: UTF-8, or ASCII only (a locale of another
// character set, such as "C" on a serial console). Set once at start, before the screen is
// built; UTF-8 until then.
namespace glyphs {

void setAsciiOnly(bool asciiOnly);
bool asciiOnly();

// The label of the button that moves to the typed address: "↵", or "<-'" (three cells) where
// only ASCII can be shown.
std::string moveLabel();

// An ASCII stand-in for the text of one cell, one cell wide: '-', '|' and '+' for box drawing,
// '<' and '>' for the arrow heads, '?' for any other character outside ASCII (the cell a wide
// character covers stays blank); combining marks on an ASCII character are dropped.
std::string asciiCell(const std::string& cell);

// Draws `element`, then gives every cell it drew its ASCII stand-in.
ftxui::Element asciiCells(ftxui::Element element);

}  // namespace glyphs
