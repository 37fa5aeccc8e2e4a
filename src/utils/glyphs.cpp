#include "utils/glyphs.hpp"

#include <algorithm>
#include <utility>

#include <ftxui/dom/node.hpp>
#include <ftxui/screen/screen.hpp>

namespace glyphs {

namespace {

bool gAsciiOnly = false;

// The code point a UTF-8 text starts with (its lead byte's bits alone if it is cut short).
char32_t firstCodePoint(const std::string& text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  char32_t point = lead & (0x7Fu >> length);
  for (size_t i = 1; i < static_cast<size_t>(length) && i < text.size(); ++i) {
    point = (point << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
  }
  return point;
}

// The box-drawing block (U+2500 to U+257F): lines across, lines down, and corners, tees and
// crossings, which the library's borders, separators and their joints are made of.
char boxDrawing(char32_t point) {
  constexpr char32_t across[] = {0x2500, 0x2501, 0x2504, 0x2505, 0x2508, 0x2509, 0x254C, 0x254D,
                                 0x2550, 0x2574, 0x2576, 0x2578, 0x257A, 0x257C, 0x257E};
  constexpr char32_t down[] = {0x2502, 0x2503, 0x2506, 0x2507, 0x250A, 0x250B, 0x254E, 0x254F,
                               0x2551, 0x2575, 0x2577, 0x2579, 0x257B, 0x257D, 0x257F};
  if (std::find(std::begin(across), std::end(across), point) != std::end(across)) {
    return '-';
  }
  if (std::find(std::begin(down), std::end(down), point) != std::end(down)) {
    return '|';
  }
  return '+';
}

// The other characters memquill draws: the page buttons' arrow heads, the device list's
// arrows and marks, the small-terminal notice's times sign.
char other(char32_t point) {
  constexpr std::pair<char32_t, char> standIns[] = {
      {0x25C0, '<'}, {0x25B6, '>'}, {0x2190, '<'}, {0x2192, '>'},
      {0x2193, 'v'}, {0x25C9, '*'}, {0x25CB, 'o'}, {0x00D7, 'x'},
  };
  for (const auto& [from, to] : standIns) {
    if (from == point) {
      return to;
    }
  }
  return '?';
}

class AsciiCells : public ftxui::Node {
 public:
  explicit AsciiCells(ftxui::Element child) : Node({std::move(child)}) {}

  void SetBox(ftxui::Box box) override {
    Node::SetBox(box);
    children_[0]->SetBox(box);
  }

  void Render(ftxui::Screen& screen) override {
    Node::Render(screen);
    // The library joins box glyphs that meet once every node has drawn: join them now, so that
    // the joints get stand-ins too.
    screen.ApplyShader();
    for (int y = std::max(box_.y_min, 0); y <= std::min(box_.y_max, screen.dimy() - 1); ++y) {
      for (int x = std::max(box_.x_min, 0); x <= std::min(box_.x_max, screen.dimx() - 1); ++x) {
        std::string& cell = screen.PixelAt(x, y).character;
        cell = asciiCell(cell);
      }
    }
  }
};

}  // namespace

void setAsciiOnly(bool asciiOnly) { gAsciiOnly = asciiOnly; }

bool asciiOnly() { return gAsciiOnly; }

std::string moveLabel() { return gAsciiOnly ? "<-'" : "↵"; }

std::string asciiCell(const std::string& cell) {
  if (std::all_of(cell.begin(), cell.end(), [](char c) { return (c & 0x80) == 0; })) {
    return cell;
  }
  if ((cell.front() & 0x80) == 0) {  // an ASCII character with combining marks
    return {cell.front()};
  }
  const char32_t point = firstCodePoint(cell);
  const char standIn = point >= 0x2500 && point <= 0x257F ? boxDrawing(point) : other(point);
  return {standIn};
}

ftxui::Element asciiCells(ftxui::Element element) {
  return std::make_shared<AsciiCells>(std::move(element));
}

}  // namespace glyphs
