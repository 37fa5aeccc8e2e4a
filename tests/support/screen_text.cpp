/*
 * Renders a component once into a fixed-size FTXUI screen and reads its cells back as text, with a
 * cell that has no character read as a space; leftClick() builds a left-button press at a cell to
 * pass to OnEvent.
 */
#include "support/screen_text.hpp"

#include <ftxui/component/mouse.hpp>
#include <ftxui/dom/node.hpp>

RenderedScreen::RenderedScreen(const ftxui::Component& component, int width, int height)
    : mScreen(
          ftxui::Screen::Create(ftxui::Dimension::Fixed(width), ftxui::Dimension::Fixed(height))) {
  // Rendered only here, so later events do not change what this object shows.
  ftxui::Render(mScreen, component->Render());
}

std::string RenderedScreen::row(int y) const { return cells(0, y, mScreen.dimx()); }

std::string RenderedScreen::cells(int x, int y, int count) const {
  std::string line;
  // Stops at the right edge, so a range that runs past it returns fewer than count cells.
  for (int i = x; i < x + count && i < mScreen.dimx(); ++i) {
    const std::string& cell = mScreen.PixelAt(i, y).character;
    line += cell.empty() ? " " : cell;
  }
  return line;
}

std::string RenderedScreen::text() const {
  std::string all;
  for (int y = 0; y < mScreen.dimy(); ++y) {
    all += row(y) + "\n";
  }
  return all;
}

bool RenderedScreen::contains(const std::string& needle) const {
  return text().find(needle) != std::string::npos;
}

ftxui::Event leftClick(int x, int y) {
  ftxui::Mouse mouse;
  mouse.button = ftxui::Mouse::Left;
  mouse.motion = ftxui::Mouse::Pressed;
  mouse.x = x;
  mouse.y = y;
  return ftxui::Event::Mouse("", mouse);
}
