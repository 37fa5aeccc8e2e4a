/*
 * Builds the Memory page: an address field and four buttons that act on one DataView through
 * page_navigation, with the hex table below and the innermost map region's name at the end of the
 * tool row. Every control reaches the table through a Target that navigation() builds afresh from
 * pointers into this object. Members are built in declaration order, so the view and the address
 * text exist before navigation() is first called, and the buttons' Targets hold the finished
 * field.
 */
#include "memory.hpp"

#include <ftxui/dom/elements.hpp>

#include "dataview.hpp"
#include "utils/glyphs.hpp"

#include "map/memory_map.hpp"
#include "utils/hex.hpp"
#include "utils/text_field.hpp"

using namespace ftxui;

namespace {
// Sixteen digits cover any 64-bit address; the input is limited to one cell more than this.
constexpr int kAddressDigits = 16;
}

Memory::Memory(uint64_t address, const MemoryMap* memoryMap)
    : mMemoryMap(memoryMap),
      mDataView(std::make_unique<DataView>(address)),
      mAddressText(toHex(address, kAddressDigits)),
      mAddressField(page_navigation::addressField(navigation())),
      mMoveButton(
          page_navigation::button(glyphs::moveLabel(), page_navigation::move, navigation())),
      mPreviousButton(page_navigation::button("◀", page_navigation::previous, navigation())),
      mNextButton(page_navigation::button("▶", page_navigation::next, navigation())),
      mRefreshButton(page_navigation::button("Refresh", page_navigation::refresh, navigation())),
      mAddressInput(mAddressField | size(WIDTH, LESS_THAN, kAddressDigits + 1)),
      mDataViewComponent(mDataView->getComponent()) {
  auto toolRow = Container::Horizontal(
      {mAddressInput, mMoveButton, mPreviousButton, mNextButton, mRefreshButton});
  mContainer = page_navigation::withPageKeys(Container::Vertical({toolRow, mDataViewComponent}),
                                             navigation(), mAddressInput);
}

Memory::~Memory() = default;

Component Memory::getComponent() {
  return Renderer(mContainer, [this] { return draw(); });
}

DataView& Memory::dataView() { return *mDataView; }

// This page's Target has no last start, so moveTo never refuses here and its result can be
// ignored.
void Memory::showAt(uint64_t address, unsigned width) {
  page_navigation::moveTo(navigation(), address, width);
}

page_navigation::Target Memory::navigation() {
  // A widest unit of 8 makes F3 cycle 1, 2, 4, 8 bytes; with no last start, neither moveTo nor
  // next refuses any address.
  return {mDataView.get(), &mAddressText, kAddressDigits, mAddressField.get(), 8, std::nullopt};
}

Element Memory::draw() {
  // Trims the field text to 16 characters before the field is rendered, as cutAddressText
  // requires.
  page_navigation::cutAddressText(navigation());
  return vbox({
      hbox({text(" * Address : "), text("0x"), mAddressInput->Render(), text(" "),
            page_navigation::moveButtons(mMoveButton, mPreviousButton, mNextButton), text(" "),
            mRefreshButton->Render(), text("  " + regionName()) | xflex_shrink}),
      page_navigation::tableBox(mDataViewComponent),
  });
}

std::string Memory::regionName() const {
  // Without a map, or when no region holds the address, the name is empty and the row ends after
  // the Refresh button.
  const MemoryRegion* region = mMemoryMap != nullptr
                                   ? innermostRegion(mMemoryMap->regions, mDataView->getAddress())
                                   : nullptr;
  return region != nullptr ? region->name : "";
}
