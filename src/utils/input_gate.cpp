/*
 * Filters events before the root sees them. Paste marks set or clear a paste state and are
 * swallowed; inside a paste only characters pass, and only while a text field lies on the key
 * layer's active path. Pointer moves with no button, and mouse events arriving while the shown
 * layer differs from the one recorded at the last drawing, are dropped. Text fields are asked to
 * follow the focus before and after each event.
 */
#include "utils/input_gate.hpp"

#include <utility>

#include <ftxui/component/event.hpp>
#include <ftxui/component/mouse.hpp>

#include "utils/text_field.hpp"

using namespace ftxui;

namespace {

// The marks a terminal in bracketed-paste mode puts around pasted text.
bool isPasteStart(const Event& event) { return event == Event::Special("\x1B[200~"); }
bool isPasteEnd(const Event& event) { return event == Event::Special("\x1B[201~"); }

bool isPointerMove(Event event) {
  return event.mouse().motion == Mouse::Moved && event.mouse().button == Mouse::None;
}

}  // namespace

bool isPasteMark(const Event& event) { return isPasteStart(event) || isPasteEnd(event); }

InputGate::InputGate(Component root, std::function<Component()> keyLayer,
                     std::function<Component()> shownLayer)
    : mKeyLayer(std::move(keyLayer)), mShownLayer(std::move(shownLayer)) {
  Add(std::move(root));
}

bool InputGate::OnEvent(Event event) {
  if (!passes(event)) {
    // A dropped event counts as handled, so nothing else acts on it.
    return true;
  }
  const bool mouse = event.is_mouse();
  TextField::followFocusUnder(*this);
  const bool handled = ComponentBase::OnEvent(std::move(event));
  TextField::followFocusUnder(*this);
  // Every mouse event is reported handled, even one no component took, so none is left to the
  // library.
  return handled || mouse;
}

Element InputGate::OnRender() {
  // Recorded here for passes() to compare against on the next mouse event.
  mDrawnLayer = mShownLayer().get();
  return ComponentBase::OnRender();
}

bool InputGate::passes(const Event& event) {
  if (isPasteMark(event)) {
    mInPaste = isPasteStart(event);
    return false;
  }
  if (mInPaste) {
    return event.is_character() && fieldHasTheKeys();
  }
  if (!event.is_mouse()) {
    return true;
  }
  return !isPointerMove(event) && mShownLayer().get() == mDrawnLayer;
}

bool InputGate::fieldHasTheKeys() {
  // Walks down the chain of active children from the key layer; any TextField on it has the keys.
  for (Component at = mKeyLayer(); at; at = at->ActiveChild()) {
    if (dynamic_cast<TextField*>(at.get()) != nullptr) {
      return true;
    }
  }
  return false;
}
