/*
 * Draws the F1 key list as a three-column table built from `kKeys`, with a Close button below it.
 * Both the button and the Escape key, caught around the container, close the list. They do so by
 * setting `sharedState.showHelpModal` to false.
 */
#include "help_modal.hpp"

#include <ftxui/component/event.hpp>
#include <ftxui/dom/elements.hpp>

#include "shared_state.hpp"

using namespace ftxui;

namespace {

// Each row gives a key, where it works and what it does, shown in three columns.
struct KeyHelp {
  const char* key;
  const char* where;
  const char* what;
};

// The rows appear in this order.
constexpr KeyHelp kKeys[] = {
    {"F1", "anywhere", "this list of keys"},
    {"F2", "a page", "put the focus in the address field"},
    {"F3", "a page", "units of 8, 16, 32, 64 bits (PCI page: up to 32)"},
    {"F5", "a page", "read the table again; changes are underlined"},
    {"F6", "a page", "watch the table: read it every second, or stop"},
    {"F7", "a page", "this run's writes, and undo the last"},
    {"Page Up / Down", "a page", "the previous / next 0x100 bytes"},
    {"arrows", "table", "move between units; Up and Down keep the column"},
    {"Return, click", "a unit", "change its value"},
    {"Return, click", "a button", "press it"},
    {"Return, click", "a line", "Devices, Map: open it, or its table"},
    {"Tab / Shift-Tab", "anywhere", "move the focus"},
    {"Home / End", "a field", "to the start / end of the text"},
    {"Escape", "a list", "close F1 or F7; back from a function's details"},
    {"Ctrl-L", "anywhere", "draw the whole screen again"},
    {"F10, Ctrl-C", "anywhere", "quit"},
};

}  // namespace

HelpModal::HelpModal()
    : mCloseButton(Button(
          " Close ", [this] { close(); }, ButtonOption::Border())),
      mContainer(CatchEvent(Container::Vertical({mCloseButton}), [this](const Event& event) {
        // Every key other than Escape goes on to the Close button.
        if (event != Event::Escape) {
          return false;
        }
        close();
        return true;
      })) {}

Component HelpModal::getComponent() {
  return Renderer(mContainer, [this] { return draw(); });
}

void HelpModal::close() { *sharedState.showHelpModal = false; }

Element HelpModal::draw() {
  Elements keys;
  Elements wheres;
  Elements whats;
  // The three columns are filled in step, so entry i of each column lines up on the same row.
  for (const KeyHelp& help : kKeys) {
    keys.push_back(text(std::string(" ") + help.key));
    wheres.push_back(text(help.where));
    whats.push_back(text(help.what));
  }
  return vbox({
             text(" Keys"),
             separator(),
             hbox({vbox(std::move(keys)) | size(WIDTH, EQUAL, 18),
                   vbox(std::move(wheres)) | size(WIDTH, EQUAL, 11), vbox(std::move(whats))}),
             separator(),
             hbox({mCloseButton->Render()}) | center,
         }) |
         border;
}
