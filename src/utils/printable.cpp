#include "utils/printable.hpp"

#include <algorithm>
#include <cstdint>

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at `text` (at most `left` bytes), or 0. The
// second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
size_t sequenceLength(const unsigned char* text, size_t left) {
  const unsigned char lead = text[0];
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) {
      low = 0xA0;  // U+0080 to U+009F are the C1 controls
    }
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  }
  if (length == 0 || length > left || text[1] < low || text[1] > high) {
    return 0;
  }
  for (size_t i = 2; i < length; ++i) {
    if (!isContinuation(text[i])) {
      return 0;
    }
  }
  return length;
}

uint32_t codePoint(const unsigned char* text, size_t length) {
  uint32_t value = text[0] & (0xFFU >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    value = value << 6 | (text[i] & 0x3FU);
  }
  return value;
}

// One cell wide in every terminal, and neither a mark nor a format character.
bool isSingleCell(uint32_t point) {
  return (point >= 0xA0 && point <= 0x24F && point != 0xAD) ||  // Latin
         (point >= 0x386 && point <= 0x3CE) ||                  // Greek
         (point >= 0x400 && point <= 0x45F) ||                  // Cyrillic
         (point >= 0x2010 && point <= 0x2027) ||  // dashes, quotes, bullets, not U+2028 on
         (point >= 0x2030 && point <= 0x205E) ||  // per mille, primes, not the format marks
         (point >= 0x20A0 && point <= 0x20BF) ||  // currency
         (point >= 0x2100 && point <= 0x214F);    // letterlike: (TM), degrees
}

// The length of the kept character at `text`, or 0.
size_t keptLength(const unsigned char* text, size_t left) {
  if (text[0] >= 0x20 && text[0] < 0x7F) {
    return 1;
  }
  const size_t length = text[0] >= 0x80 ? sequenceLength(text, left) : 0;
  return length != 0 && isSingleCell(codePoint(text, length)) ? length : 0;
}

}  // namespace

bool isPlainCharacter(const std::string& character) {
  return !character.empty() && keptLength(reinterpret_cast<const unsigned char*>(character.data()),
                                          character.size()) == character.size();
}

void makePrintable(char* text, size_t size) {
  auto* bytes = reinterpret_cast<unsigned char*>(text);
  size_t i = 0;
  while (i < size) {
    const size_t kept = keptLength(bytes + i, size - i);
    if (kept != 0) {
      i += kept;
      continue;
    }
    // A well-formed character that does not stay goes whole, byte by byte.
    const size_t length =
        bytes[i] >= 0x80 ? std::max<size_t>(sequenceLength(bytes + i, size - i), 1) : 1;
    for (size_t end = i + length; i < end; ++i) {
      bytes[i] = '?';
    }
  }
}

void makePrintable(std::string& text) { makePrintable(text.data(), text.size()); }
