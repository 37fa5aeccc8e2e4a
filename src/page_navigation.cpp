/*
 * Implements the actions that the Memory and PCI pages bind to their buttons and keys. Each action
 * changes the Target's DataView and then writes the table's address back into the field through
 * showTableAddress, so after every action that goes through, the field matches the table. Refusals
 * go through showMessage and leave both the table and the field as they were. The only height
 * limit is the Target's optional lastStart.
 */
#include "page_navigation.hpp"

#include <utility>

#include <ftxui/component/component_base.hpp>
#include <ftxui/component/event.hpp>
#include <ftxui/dom/elements.hpp>

#include "dataview.hpp"
#include "shared_state.hpp"
#include "utils/glyphs.hpp"
#include "utils/hex.hpp"
#include "utils/simple_button.hpp"
#include "utils/text_field.hpp"

namespace page_navigation {

namespace {

void showTableAddress(const Target& target) {
  // Replaces the field text with the table's address in the Target's number of hex digits.
  target.field->show(toHex(target.view->getAddress(), target.digits));
}

bool shows(const Target& target, uint64_t start) {
  // With lastStart 0xFFFFFF00, a start of 0xFFFFFF00 passes and 0xFFFFFF10 is refused; without a
  // last start, every start passes.
  return !target.lastStart || start <= *target.lastStart;
}

}  // namespace

void refuseAbove4GiB() {
  showMessage("The PCI page shows addresses below 4 GiB. Use the Memory page for the rest.");
}

void move(const Target& target) {
  if (target.addressText->empty()) {
    showMessage("Please enter the address you want to move to.");
    return;
  }
  // When parsing fails the typed text stays in the field, so the user can correct it.
  const std::optional<uint64_t> address = parseHexAddress(*target.addressText);
  if (!address) {
    showMessage(
        "The address you are trying to move to is not a Hex value. Please enter a valid value.");
    return;
  }
  moveTo(target, *address);
}

bool moveTo(const Target& target, uint64_t address, unsigned width) {
  // Width 0 means the table's current unit. The check uses the address rounded down to that unit:
  // 0x1003 with width 4 is checked as 0x1000.
  width = width != 0 ? width : target.view->getWidth();
  if (!shows(target, address - address % width)) {
    refuseAbove4GiB();
    return false;
  }
  target.view->show(address, width);
  showTableAddress(target);
  return true;
}

void previous(const Target& target) {
  // Addresses 0 to 0xFF have no full page before them, so paging back is refused there instead of
  // wrapping below zero.
  if (target.view->getAddress() <= 0xFF) {
    showMessage("It is not possible to move from the current address to the address before 0x100.");
    return;
  }
  target.view->previousPage();
  showTableAddress(target);
}

void next(const Target& target) {
  const uint64_t start = target.view->getAddress();
  // Refuses when the table already starts past the last start, or when fewer than 0x100 bytes
  // remain up to it. With lastStart 0xFFFFFF00, a start of 0xFFFFFE80 leaves 0x80 and is refused,
  // while 0xFFFFFE00 leaves exactly 0x100 and pages on. The first test keeps the subtraction from
  // wrapping.
  if (target.lastStart && (start > *target.lastStart || *target.lastStart - start < 0x100)) {
    refuseAbove4GiB();
    return;
  }
  target.view->nextPage();
  showTableAddress(target);
}

void cycleWidth(const Target& target) {
  const unsigned width = target.view->getWidth();
  // With widestUnit 4, the width goes 1, 2, 4, 1; any width at or above widestUnit goes back to 1.
  target.view->setWidth(width >= target.widestUnit ? 1 : 2 * width);
  showTableAddress(target);
}

void refresh(const Target& target) {
  target.view->refresh();
  showTableAddress(target);
}

ftxui::Component button(const std::string& label, void (*action)(const Target&), Target target) {
  // The lambda keeps its own copy of the Target, so the pointers in it must stay valid for as long
  // as the button lives.
  return ftxui::Button(
      label, [action, target] { action(target); }, SimpleButton());
}

ftxui::Element moveButtons(const ftxui::Component& move, const ftxui::Component& previous,
                           const ftxui::Component& next) {
  if (glyphs::asciiOnly()) {
    return ftxui::hbox({move->Render(), previous->Render(), next->Render()});
  }
  return ftxui::hbox(
      {move->Render(), ftxui::text(" "), previous->Render(), ftxui::text(" "), next->Render()});
}

ftxui::Element tableBox(const ftxui::Component& table) {
  using ftxui::EQUAL, ftxui::HEIGHT, ftxui::LESS_THAN, ftxui::WIDTH;
  return ftxui::hbox({table->Render() | ftxui::size(WIDTH, LESS_THAN, 78) |
                      ftxui::size(HEIGHT, EQUAL, 17) | ftxui::border});
}

void cutAddressText(const Target& target) {
  cutToCharacters(*target.addressText, static_cast<size_t>(target.digits));
}

ftxui::Component withPageKeys(ftxui::Component page, Target target,
                              const ftxui::Component& addressField) {
  // Returning true consumes the key before the focused child sees it; any other event returns
  // false and reaches the page as usual.
  return ftxui::CatchEvent(std::move(page), [target, addressField](const ftxui::Event& event) {
    if (event == ftxui::Event::PageUp) {
      previous(target);
    } else if (event == ftxui::Event::PageDown) {
      next(target);
    } else if (event == ftxui::Event::F2) {
      addressField->TakeFocus();
    } else if (event == ftxui::Event::F3) {
      cycleWidth(target);
    } else if (event == ftxui::Event::F6) {
      target.view->setWatching(!target.view->isWatching());
    } else if (event == ftxui::Event::F5) {
      refresh(target);
    } else {
      return false;
    }
    return true;
  });
}

std::shared_ptr<TextField> addressField(const Target& target) {
  // The predicate compares the text with the table's address, formatted exactly as
  // showTableAddress writes it.
  return std::make_shared<TextField>(
      target.addressText, "Address", static_cast<size_t>(target.digits),
      [target] { return *target.addressText == toHex(target.view->getAddress(), target.digits); });
}

}  // namespace page_navigation
