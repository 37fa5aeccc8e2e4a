#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reading the kernel's memory map texts, which a hostile file may have made anything.

// 1 to 16 hexadecimal digits, nothing else, as a 64-bit value: the kernel writes no more.
std::optional<uint64_t> parseHexDigits(std::string_view digits);

// `text` without white space at either end.
std::string_view trimmed(std::string_view text);

// A name safe to draw: every byte that is not printable ASCII becomes '?', and the name is
// cut to `limit` characters.
std::string printableName(std::string_view text, size_t limit);
