#include "pci_device_select_modal.hpp"

#include <algorithm>
#include <iterator>

#include <ftxui/component/event.hpp>
#include <ftxui/dom/elements.hpp>

#include "dataview.hpp"
#include "page_navigation.hpp"
#include "shared_state.hpp"
#include "utils/hex.hpp"
#include "utils/pci_discovery.hpp"

using namespace ftxui;

namespace {

// "BB:DD:F - 0xVVVV:0xDDDD"
std::string entryText(const PciDeviceEntry& entry) {
  return pciDeviceText(entry) + " - 0x" + toHex(entry.vendorId, 4) + ":0x" +
         toHex(entry.deviceId, 4);
}

}  // namespace

PciDeviceSelectModal::PciDeviceSelectModal()
    : mSubmitButton(Button(
          " Submit ",
          [this] {
            selectDevice();
            close();
          },
          ButtonOption::Border())),
      mCloseButton(Button(
          " Close ", [this] { close(); }, ButtonOption::Border())) {
  std::transform(sharedState.pciDevices->begin(), sharedState.pciDevices->end(),
                 std::back_inserter(mDeviceEntries), entryText);
  mContainer = Container::Vertical({});
  mButtons = Container::Horizontal({mSubmitButton, mCloseButton});
  startOver();
}

// A fresh dropdown, closed and on the selected entry, and " Submit " the button that Tab
// reaches: the library's list keeps where its highlight was left and whether it was open.
void PciDeviceSelectModal::startOver() {
  mDeviceList = Dropdown(&mDeviceEntries, &mSelectedEntry);
  mDeviceDropdown = CatchEvent(mDeviceList | size(WIDTH, EQUAL, 40) | size(HEIGHT, LESS_THAN, 8),
                               [this](const Event& event) { return handleListKey(event); });
  mContainer->DetachAllChildren();
  mContainer->Add(mDeviceDropdown);
  mContainer->Add(mButtons);
  mSubmitButton->TakeFocus();
  mDeviceDropdown->TakeFocus();
}

Component PciDeviceSelectModal::getComponent() {
  return Renderer(mContainer, [this] { return draw(); });
}

void PciDeviceSelectModal::selectDevice() {
  const PciDeviceEntry& entry = sharedState.pciDevices->at(static_cast<size_t>(mSelectedEntry));
  const uint64_t address = ecamAddress(*sharedState.mcfgBaseAddress, entry);
  if (address > page_navigation::kLastStartBelow4GiB) {
    page_navigation::refuseAbove4GiB();
    return;
  }
  *sharedState.pciDeviceText = pciDeviceText(entry);
  *sharedState.pciAddressText = toHex(address, 8);
  sharedState.activeDataView->setAddress(address);
  *sharedState.selectedPciDevice = mSelectedEntry;
}

void PciDeviceSelectModal::followSelection(int index) {
  mSelectedEntry = index;
  startOver();
}

bool PciDeviceSelectModal::handleListKey(const Event& event) {
  // Tab leaves the dropdown for " Submit " in one step, even with its list open.
  if (event == Event::Tab) {
    mSubmitButton->TakeFocus();
    return true;
  }
  // The library pages by the height a list or container was last drawn with, which one opened
  // by the same burst does not have yet. A page is as many rows as the open list shows less
  // one; the arrows go through the dialog, so on the closed dropdown (or past the list's end)
  // they reach the buttons as a page would.
  if (event == Event::PageDown || event == Event::PageUp) {
    constexpr int kListPage = 3;
    const Event step = event == Event::PageDown ? Event::ArrowDown : Event::ArrowUp;
    for (int i = 0; i < kListPage; ++i) {
      mContainer->OnEvent(step);
    }
    return true;
  }
  return false;
}

void PciDeviceSelectModal::close() {
  *sharedState.showPciDeviceSelectModal = false;
  startOver();
  sharedState.activeDataView->refresh();
}

Element PciDeviceSelectModal::draw() {
  return vbox({
             text(" Select PCI Device"),
             separator(),
             text(" PCI Device(Bus, Device, Function) : "),
             hbox({mDeviceDropdown->Render()}),
             separator(),
             hbox({mSubmitButton->Render(), text("  "), mCloseButton->Render()}) | center,
         }) |
         size(WIDTH, GREATER_THAN, 40) | border;
}
