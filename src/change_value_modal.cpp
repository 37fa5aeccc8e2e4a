/*
 * This is the dialog that edits one unit of memory: a hex field limited to the unit's digits, plus
 * Submit and Close buttons, all reading address, width and memory descriptor from sharedState.
 * Submit parses the field, writes the unit, logs the old and new values, then closes. Closing
 * hides the dialog, clears the field, resets focus and has the active data view read memory again.
 * The digit limit is set on every event and every draw, so it always follows the current
 * changeWidth.
 */
#include "change_value_modal.hpp"

#include <algorithm>
#include <array>
#include <ctime>
#include <optional>

#include <ftxui/component/event.hpp>
#include <ftxui/dom/elements.hpp>

#include "dataview.hpp"
#include "shared_state.hpp"
#include "utils/hex.hpp"
#include "utils/physical_memory.hpp"
#include "utils/text_field.hpp"

using namespace ftxui;

ChangeValueModal::ChangeValueModal()
    : mValueField(std::make_shared<TextField>(&mValue, "00", 2)),
      mValueInput(mValueField),
      mSubmitButton(Button(
          " Submit ",
          [this] {
            // changeValue must run before close, because close clears mValue; close runs even when
            // the value was rejected and a message was shown.
            changeValue();
            close();
          },
          ButtonOption::Border())),
      mCloseButton(Button(
          " Close ", [this] { close(); }, ButtonOption::Border())),
      mContainer(CatchEvent(
          Container::Vertical({mValueInput, Container::Horizontal({mSubmitButton, mCloseButton})}),
          [this](const Event& event) {
            // The unit is known from the opening on, before any drawing: keys that arrive
            // with the opening keep to its digits too.
            const size_t digits = valueDigits();
            // For example, a width of 4 gives 8 digits and a placeholder of "00000000".
            mValueField->setLimit(digits, std::string(digits, '0'));
            // For keys other than Tab and Shift-Tab, cycleFocus returns false, so those keys go on
            // to the container.
            return cycleFocus(event);
          })) {}

Component ChangeValueModal::getComponent() {
  return Renderer(mContainer, [this] { return draw(); });
}

void ChangeValueModal::changeValue() {
  if (mValue.empty()) {
    showMessage("Enter the value you want to write.");
    return;
  }
  // Text that is not hex yields an empty optional, so nothing is written.
  const std::optional<uint64_t> value = parseHex(mValue);
  if (!value) {
    showMessage("The value to be written is not a Hex value. Please enter a valid value.");
    return;
  }
  writePhysicalUnit(*sharedState.memFd, *sharedState.changeAddress, *sharedState.changeWidth,
                    *value, MEMQUILL_HERE);
  // The entry keeps the time, address, width, value shown before the write, the new value and the
  // view it came from.
  sharedState.writeLog->push_back({std::time(nullptr), *sharedState.changeAddress,
                                   *sharedState.changeWidth, *sharedState.changeShownValue, *value,
                                   sharedState.activeDataView});
}

// There are two hex digits per byte, so a width of 8 gives 16 digits.
size_t ChangeValueModal::valueDigits() const { return 2 * size_t{*sharedState.changeWidth}; }

void ChangeValueModal::close() {
  *sharedState.showChangeValueModal = false;
  mValue.clear();
  // The next opening starts the same way: in the value field, with " Submit " next.
  mSubmitButton->TakeFocus();
  // Focusing Submit first makes it the selected button of the row before focus returns to the
  // value field.
  mValueInput->TakeFocus();
  sharedState.activeDataView->refresh();
}

// Tab goes value, " Submit ", " Close ", value (Shift-Tab the other way), instead of
// circling within the button row.
bool ChangeValueModal::cycleFocus(const Event& event) {
  if (event != Event::Tab && event != Event::TabReverse) {
    return false;
  }
  const std::array<Component, 3> order{mValueInput, mSubmitButton, mCloseButton};
  const auto* const focused = std::find_if(
      order.begin(), order.end(), [](const Component& control) { return control->Focused(); });
  // If nothing is focused, find_if returns end, and 3 % 3 = 0 treats that as the value field.
  const size_t at = static_cast<size_t>(focused - order.begin()) % order.size();
  // Adding size - 1 (that is, 2) modulo 3 steps back one: Shift-Tab from the value field reaches
  // Close.
  const size_t step = event == Event::Tab ? 1 : order.size() - 1;
  order[(at + step) % order.size()]->TakeFocus();
  return true;
}

Element ChangeValueModal::draw() {
  const size_t digits = valueDigits();
  mValueField->setLimit(digits, std::string(digits, '0'));
  // This drops any characters beyond the limit, for example when a narrower unit is opened.
  cutToCharacters(mValue, digits);
  return vbox({
             text(" Change the value of 0x" + toHex(*sharedState.changeAddress, 8)),
             separator(),
             hbox({text(" Value : 0x"),
                   mValueInput->Render() | size(WIDTH, EQUAL, static_cast<int>(digits) + 1)}),
             separator(),
             hbox({mSubmitButton->Render(), text("  "), mCloseButton->Render()}) | center,
         }) |
         size(WIDTH, GREATER_THAN, 40) | border;
}
