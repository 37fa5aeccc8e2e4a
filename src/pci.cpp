/*
 * Builds the PCI page on the same page_navigation controls as the Memory page, and adds a device
 * button and a Summary button to the tool row. The constructor publishes pointers to the selection
 * index, the 64-byte header buffer, the device text and the address text in sharedState, so the
 * PCI dialogs read and write these members directly. The page's Target uses 8 digits, a widest
 * unit of 4 and kLastStartBelow4GiB, so moves and paging past 4 GiB are refused. Dialogs are
 * opened by raising sharedState flags.
 */
#include "pci.hpp"

#include <algorithm>

#include <ftxui/dom/elements.hpp>

#include "dataview.hpp"
#include "shared_state.hpp"
#include "utils/get_pci_config_space.hpp"
#include "utils/glyphs.hpp"
#include "utils/hex.hpp"
#include "utils/pci_discovery.hpp"
#include "utils/simple_button.hpp"
#include "utils/text_field.hpp"

using namespace ftxui;

namespace {
constexpr int kAddressDigits = 8;
}

// The device button is built on the address of mPciDeviceText, so assigning a new string changes
// its label without rebuilding the button. The first label comes from device 0; at(0) throws
// std::out_of_range when the device list is empty.
PCI::PCI(uint64_t address)
    : mDataView(std::make_unique<DataView>(address)),
      mAddressText(toHex(address, kAddressDigits)),
      mAddressField(page_navigation::addressField(navigation())),
      mDeviceButton(Button(
          &mPciDeviceText, [this] { openSelection(); }, SimpleButton())),
      mPciDeviceText(pciDeviceText(sharedState.pciDevices->at(0))),
      mSummaryButton(Button(
          "Summary", [this] { showSummary(); }, SimpleButton())),
      mMoveButton(
          page_navigation::button(glyphs::moveLabel(), page_navigation::move, navigation())),
      mPreviousButton(page_navigation::button("◀", page_navigation::previous, navigation())),
      mNextButton(page_navigation::button("▶", page_navigation::next, navigation())),
      mRefreshButton(page_navigation::button("Refresh", page_navigation::refresh, navigation())),
      mAddressInput(mAddressField | size(WIDTH, LESS_THAN, kAddressDigits + 1)),
      mDataViewComponent(mDataView->getComponent()) {
  // sharedState keeps these pointers, so this object must outlive every dialog that uses them.
  sharedState.selectedPciDevice = &mSelectedPciDevice;
  sharedState.pciConfigHeader = &mPciConfigHeader;
  sharedState.pciDeviceText = &mPciDeviceText;
  sharedState.pciAddressText = &mAddressText;
  auto toolRow = Container::Horizontal({mDeviceButton, mSummaryButton, mAddressInput, mMoveButton,
                                        mPreviousButton, mNextButton, mRefreshButton});
  mContainer = page_navigation::withPageKeys(Container::Vertical({toolRow, mDataViewComponent}),
                                             navigation(), mAddressInput);
}

PCI::~PCI() = default;

Component PCI::getComponent() {
  return Renderer(mContainer, [this] { return draw(); });
}

void PCI::showFunction(size_t index, uint64_t address) {
  // A row near the top of the window still shows, in the last table below 4 GiB; the
  // selection changes with the table, never alone.
  const uint64_t start = std::min(address, page_navigation::kLastStartBelow4GiB);
  // After clamping, the start is at most the last start, so moveTo's check passes: an address of
  // 0xFFFFFF80 is shown from 0xFFFFFF00. The selection and the label change only when the table
  // has moved.
  if (page_navigation::moveTo(navigation(), start)) {
    mPciDeviceText = pciDeviceText(sharedState.pciDevices->at(index));
    mSelectedPciDevice = static_cast<int>(index);
  }
}

void PCI::openSelection() {
  // The selection dialog receives this page's table through activeDataView before its flag is
  // raised.
  sharedState.activeDataView = mDataView.get();
  *sharedState.showPciDeviceSelectModal = true;
}

void PCI::showSummary() {
  // getPciConfigSpace is given the shared header buffer before the summary flag is set, so the
  // dialog opens on data gathered at this click.
  getPciConfigSpace(*sharedState.pciConfigHeader);
  *sharedState.showPciDeviceSummaryModal = true;
}

DataView& PCI::dataView() { return *mDataView; }

// A widest unit of 4 makes F3 cycle 1, 2, 4 bytes.
page_navigation::Target PCI::navigation() {
  // Configuration requests carry at most 32 bits; the field shows eight digits.
  return {mDataView.get(),
          &mAddressText,
          kAddressDigits,
          mAddressField.get(),
          4,
          page_navigation::kLastStartBelow4GiB};
}

Element PCI::draw() {
  page_navigation::cutAddressText(navigation());
  return vbox({
      hbox({text(" * Device : "), mDeviceButton->Render(), text("  "), mSummaryButton->Render(),
            text(" | Address : 0x"), mAddressInput->Render(), text(" "),
            page_navigation::moveButtons(mMoveButton, mPreviousButton, mNextButton), text(" "),
            mRefreshButton->Render()}),
      page_navigation::tableBox(mDataViewComponent),
  });
}
