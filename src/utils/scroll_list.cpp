/*
 * A list component that keeps the selected index and the first visible line (mTop). select clamps
 * both against the count from the callback. Keys, wheel, clicks and each render go through select,
 * so the selection stays in view even after the list shrinks. OnRender asks for the visible lines
 * only. It records where it drew them (mDrawnTop, mDrawnBox), so a click maps to the line that was
 * actually on screen.
 */
#include "utils/scroll_list.hpp"

#include <algorithm>
#include <utility>

#include <ftxui/component/event.hpp>
#include <ftxui/component/mouse.hpp>
#include <ftxui/dom/elements.hpp>

using namespace ftxui;

namespace {
// Lines the selection moves per wheel notch.
constexpr size_t kWheelStep = 3;
constexpr int kLeastWidth = 77;
}  // namespace

ScrollList::ScrollList(int rows, std::function<size_t()> count,
                       std::function<std::string(size_t)> line,
                       std::function<void(size_t)> activate)
    : mRows(static_cast<size_t>(std::max(rows, 1))),
      mCount(std::move(count)),
      mLine(std::move(line)),
      mActivate(std::move(activate)) {}

void ScrollList::select(size_t index) {
  const size_t count = mCount();
  // An empty list selects 0 without computing count - 1.
  mSelected = count == 0 ? 0 : std::min(index, count - 1);
  if (mSelected < mTop) {
    mTop = mSelected;
  } else if (mSelected >= mTop + mRows) {
    mTop = mSelected - mRows + 1;
  }
  // A list that became shorter shows as many lines as it can.
  mTop = std::min(mTop, count > mRows ? count - mRows : 0);
}

void ScrollList::linesChanged() {
  // Clicks are ignored until OnRender draws the new lines.
  mDrawn = false;
  select(mSelected);
}

bool ScrollList::OnEvent(Event event) {
  if (event.is_mouse()) {
    return onMouse(std::move(event));
  }
  const size_t count = mCount();
  // An empty list handles no key, leaving every key to the container.
  if (count == 0) {
    return false;
  }
  const size_t last = count - 1;
  if (event == Event::ArrowUp && mSelected > 0) {
    select(mSelected - 1);
  } else if (event == Event::ArrowDown && mSelected < last) {
    select(mSelected + 1);
  } else if (event == Event::PageUp) {
    // The min keeps the index from wrapping below 0.
    select(mSelected - std::min(mSelected, mRows));
  } else if (event == Event::PageDown) {
    select(std::min(last, mSelected + mRows));
  } else if (event == Event::Home) {
    select(0);
  } else if (event == Event::End) {
    select(last);
  } else if (event == Event::Return) {
    mActivate(mSelected);
  } else {
    return false;
  }
  return true;
}

bool ScrollList::onMouse(Event event) {
  const Mouse& mouse = event.mouse();
  if (!mDrawn || !mDrawnBox.Contain(mouse.x, mouse.y)) {
    return false;
  }
  if (mouse.button == Mouse::WheelUp || mouse.button == Mouse::WheelDown) {
    // Wheel Down past the end is clamped by select.
    select(mouse.button == Mouse::WheelUp ? mSelected - std::min(mSelected, kWheelStep)
                                          : mSelected + kWheelStep);
    return true;
  }
  if (mouse.button != Mouse::Left || mouse.motion != Mouse::Pressed) {
    return false;
  }
  // The box is always mRows high, so a click below the last line gives an index past the count.
  const size_t index = mDrawnTop + static_cast<size_t>(mouse.y - mDrawnBox.y_min);
  if (index >= mCount()) {
    return false;
  }
  TakeFocus();
  select(index);
  mActivate(index);
  return true;
}

Element ScrollList::OnRender() {
  // Re-clamps for a count that changed since the last event.
  select(mSelected);
  const size_t end = std::min(mCount(), mTop + mRows);
  const bool focused = Focused();
  Elements lines;
  for (size_t i = mTop; i < end; ++i) {
    Element line = text(" " + mLine(i));
    if (i == mSelected) {
      line = focused ? line | inverted : line | bold;
    }
    lines.push_back(std::move(line));
  }
  mDrawnTop = mTop;
  mDrawn = true;
  // Lines never widen the list: it stretches to the width it is given and cuts them there.
  // (The screen's frame widens a page that asks for all its 80 columns by one more, which
  // would cut the box's right edge; a list that asks for 77 leaves its border 79.)
  return vbox(std::move(lines)) | size(WIDTH, LESS_THAN, kLeastWidth) |
         size(HEIGHT, EQUAL, static_cast<int>(mRows)) | reflect(mDrawnBox);
}

// An empty list cannot take focus.
bool ScrollList::Focusable() const { return mCount() > 0; }
