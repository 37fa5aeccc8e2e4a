#pragma once

#include <functional>

#include <ftxui/component/component.hpp>
#include <ftxui/component/component_base.hpp>

// The screen's door for events, so that what the program acts on is what the screen showed:
// - a paste (between the terminal's bracketed-paste marks) is text, never keys: only its
//   printable characters pass, and only while a text field has the keys;
// - a mouse event is dropped while the top of the screen (the top dialog, or the page shown)
//   is not the one last drawn: the click was aimed at something else; and the pointer moving
//   with no button held is dropped: passing over a control must not take the keys;
// - the text fields notice the focus arriving before the next event is handled;
// - no mouse event is left to the library, whose text selection would invert cells that the
//   next full repaint (Ctrl-L) does not draw.
class InputGate : public ftxui::ComponentBase {
 public:
  // `keyLayer` names the component that has the keys now: the top dialog shown, or the page
  // or menu beneath; `shownLayer` the one on top of the screen: the top dialog, or the page.
  InputGate(ftxui::Component root, std::function<ftxui::Component()> keyLayer,
            std::function<ftxui::Component()> shownLayer);

  bool OnEvent(ftxui::Event event) override;
  ftxui::Element OnRender() override;

 private:
  bool passes(const ftxui::Event& event);
  bool fieldHasTheKeys();

  std::function<ftxui::Component()> mKeyLayer;
  std::function<ftxui::Component()> mShownLayer;
  const ftxui::ComponentBase* mDrawnLayer = nullptr;
  bool mInPaste = false;
};

// Whether `event` is one of the marks a terminal in bracketed-paste mode puts around a paste.
bool isPasteMark(const ftxui::Event& event);
