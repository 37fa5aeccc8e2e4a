#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Upper-case hexadecimal text of `value`, zero-padded to at least `width` digits. With
// `abbreviate`, the text is shortened to its first two and last four digits around "..";
// callers ask for that only for texts of nine or more digits.
std::string toHex(uint64_t value, int width, bool abbreviate = false);

// The value of `text` when it is nothing but hexadecimal digits (either case) and fits in
// 64 bits; nothing for an empty text, a sign, a space, a prefix or any other character.
std::optional<uint64_t> parseHex(std::string_view text);

// An address as users type it: hexadecimal digits, optionally after "0x" or "0X".
std::optional<uint64_t> parseHexAddress(std::string_view text);
