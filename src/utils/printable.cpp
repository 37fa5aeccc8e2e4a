#include "utils/printable.hpp"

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

}  // namespace

void makePrintable(char* text, size_t size) {
  auto* bytes = reinterpret_cast<unsigned char*>(text);
  size_t i = 0;
  while (i < size) {
    if (bytes[i] >= 0x20 && bytes[i] < 0x7F) {
      ++i;
      continue;
    }
    const size_t length = bytes[i] >= 0x80 ? sequenceLength(bytes + i, size - i) : 0;
    if (length == 0) {
      bytes[i++] = '?';
    } else {
      i += length;
    }
  }
}

void makePrintable(std::string& text) { makePrintable(text.data(), text.size()); }
