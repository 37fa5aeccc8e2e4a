#include "utils/scroll_list.hpp"

#include <algorithm>
#include <utility>

#include <ftxui/component/event.hpp>
#include <ftxui/component/mouse.hpp>

using namespace ftxui;

ScrollList::ScrollList(int rows, std::function<size_t()> count, std::function<Element(size_t)> line,
                       std::function<void(size_t)> activate)
    : mRows(static_cast<size_t>(std::max(rows, 1))),
      mCount(std::move(count)),
      mLine(std::move(line)),
      mActivate(std::move(activate)) {}

void ScrollList::reset() {
  const size_t count = mCount();
  mSelected = std::min(mSelected, count == 0 ? 0 : count - 1);
  mTop = std::min(mTop, count > mRows ? count - mRows : 0);
  select(mSelected);
  mDrawnSinceReset = false;
}

bool ScrollList::OnEvent(Event event) {
  if (event.is_mouse()) {
    return onClick(event);
  }
  return Focused() && onKey(event);
}

bool ScrollList::onKey(const Event& event) {
  const size_t count = mCount();
  if (count == 0) {
    return false;
  }
  if (event == Event::ArrowUp || event == Event::ArrowDown) {
    // At the edges the key is left to the page: Up goes on to the menu.
    const bool up = event == Event::ArrowUp;
    if (up ? mSelected == 0 : mSelected + 1 >= count) {
      return false;
    }
    select(up ? mSelected - 1 : mSelected + 1);
  } else if (event == Event::PageUp) {
    select(mSelected > mRows ? mSelected - mRows : 0);
  } else if (event == Event::PageDown) {
    select(std::min(mSelected + mRows, count - 1));
  } else if (event == Event::Home) {
    select(0);
  } else if (event == Event::End) {
    select(count - 1);
  } else if (event == Event::Return) {
    mActivate(mSelected);
  } else {
    return false;
  }
  return true;
}

bool ScrollList::onClick(Event event) {
  const Mouse mouse = event.mouse();
  if (mouse.button != Mouse::Left || mouse.motion != Mouse::Pressed ||
      !mBox.Contain(mouse.x, mouse.y) || !mDrawnSinceReset) {
    return false;
  }
  const auto row = static_cast<size_t>(mouse.y - mBox.y_min);
  const size_t index = mDrawnTop + row;
  if (row >= mRows || index >= mCount()) {
    return false;
  }
  TakeFocus();
  select(index);
  mActivate(index);
  return true;
}

void ScrollList::select(size_t index) {
  mSelected = index;
  if (mSelected < mTop) {
    mTop = mSelected;
  } else if (mSelected >= mTop + mRows) {
    mTop = mSelected - mRows + 1;
  }
}

Element ScrollList::OnRender() {
  const size_t count = mCount();
  Elements lines;
  for (size_t index = mTop; index < count && index < mTop + mRows; ++index) {
    Element line = mLine(index);
    if (index == mSelected && Focused()) {
      line = std::move(line) | inverted;
    }
    lines.push_back(std::move(line));
  }
  mDrawnTop = mTop;
  mDrawnSinceReset = true;
  return vbox(std::move(lines)) | reflect(mBox);
}
