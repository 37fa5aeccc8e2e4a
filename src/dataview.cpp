/*
 * Shows 256 bytes of physical memory as a hex table of unit buttons, sixteen bytes to a row, each
 * row led by an address label. `refresh` first reads the units with `readUnits`, then builds new
 * rows, labels and cells. `watchTick` only reads, so the existing buttons pick up the new
 * `mLabels` text the next time they are drawn. Every change of address or width goes through
 * `show`, which sets both and rebuilds. After a rebuild, mouse events are dropped until the table
 * has been drawn once. Focus is moved off the row labels after each rebuild and after each event.
 */
#include "dataview.hpp"

#include <string>

#include <ftxui/component/event.hpp>
#include <ftxui/dom/elements.hpp>

#include "shared_state.hpp"
#include "utils/event_hooks.hpp"
#include "utils/hex.hpp"
#include "utils/physical_memory.hpp"

using namespace ftxui;

namespace {

// 256 bytes make 16 rows of 16 bytes, and `unitCount` divides this by the width: at width 8 that
// gives 32 units.
constexpr uint64_t kTableBytes = 256;
// Row addresses at or above 2^32 pass true as the third argument of `toHex` in `makeRowLabel`.
constexpr uint64_t kLabelAbbreviationLimit = uint64_t{1} << 32;

// This is the header corner's width, which matches a row label with eight digits: " 0x" plus 8
// digits plus " " makes 12 columns.
constexpr size_t kLabelWidth = 12;

}  // namespace

DataView::DataView(uint64_t address)
    : mTableHeader(Renderer([this] { return drawTableHeader(); })),
      mTable(Container::Vertical({})),
      mAddress(address) {
  // The cells must exist before `getComponent` wraps `mTable`. `mWidth` starts at 1, so the
  // address needs no rounding here.
  refresh();
}

void DataView::refresh() {
  // The old rows are detached first; otherwise `mTable` would hold the old rows and the new ones
  // together.
  mTable->DetachAllChildren();
  // The values are read before the buttons are made, because each button points at its `mLabels`
  // entry.
  readUnits();
  const size_t perRow = unitsPerRow();
  // There are always 16 rows. At width 8, `perRow` is 2, so only cell slots 0 to 31 are filled and
  // added.
  for (size_t r = 0; r < mRows.size(); ++r) {
    mRows[r] = Container::Horizontal({});
    mRowLabels[r] = makeRowLabel(r);
    mRows[r]->Add(mRowLabels[r]);
    // Row r takes the cells from perRow·r up to perRow·(r+1) − 1. For example, at width 4, row 3
    // holds cells 12 to 15.
    for (size_t k = perRow * r; k < perRow * (r + 1); ++k) {
      mCells[k] = makeCell(k);
      mRows[r]->Add(mCells[k]);
    }
    mTable->Add(mRows[r]);
  }
  // Keys that arrive before the next drawing go to the bytes the user is about to see.
  mDrawnSinceRebuild = false;
  // The label is each row's first child, so a new row can start with the label active.
  handLabelFocusToBytes();
}

// There is no rebuild here, so the components and the focus stay where they are. The labels change
// in place.
void DataView::watchTick() { readUnits(); }

// Marks what differs from the last read of the same units; the labels follow the values.
void DataView::readUnits() {
  // The array is sized for width 1. At larger widths, only the first `unitCount()` entries are
  // filled.
  std::array<uint64_t, kTableBytes> values;
  readPhysicalUnits(*sharedState.memFd, mAddress, mWidth, values.data(), unitCount(),
                    MEMQUILL_HERE);
  // After a move or a width change, and on the first read (`mReadWidth` is still 0), every
  // `mChanged` entry becomes false.
  const bool sameUnits = mReadWidth == mWidth && mReadAddress == mAddress;
  for (size_t k = 0; k < unitCount(); ++k) {
    mChanged[k] = sameUnits && values[k] != mValues[k];
    mValues[k] = values[k];
    // Each unit gets two digits per byte: width 4 gives 8 hex digits.
    mLabels[k] = toHex(values[k], 2 * static_cast<int>(mWidth));
  }
  mReadAddress = mAddress;
  mReadWidth = mWidth;
}

uint64_t DataView::getAddress() const { return mAddress; }

void DataView::setAddress(uint64_t address) { show(address, mWidth); }

void DataView::show(uint64_t address, unsigned width) {
  mWidth = width;
  // The width is stored before the address is rounded down to a multiple of it. For example,
  // 0x1003 at width 4 becomes 0x1000.
  mAddress = address - address % width;
  refresh();
}

unsigned DataView::getWidth() const { return mWidth; }

void DataView::setWidth(unsigned width) { show(mAddress, width); }

bool DataView::isWatching() const { return mWatching; }

void DataView::setWatching(bool watching) { mWatching = watching; }

// At widths 1, 2, 4 and 8 this gives 16, 8, 4 and 2 units per row.
size_t DataView::unitsPerRow() const { return 16 / mWidth; }

size_t DataView::unitCount() const { return kTableBytes / mWidth; }

Element DataView::drawTableHeader() const {
  std::string corner(kLabelWidth, ' ');
  // "16-bit", "32-bit" and "64-bit" are six characters each, so replacing columns 1 to 6 keeps the
  // corner at 12 columns.
  if (mWidth > 1) {
    corner.replace(1, 6, std::to_string(8 * mWidth) + "-bit");
  }
  if (mWatching) {
    // Both forms are 12 columns wide: for example "16-bit" + " watch", or " watching   " at width
    // 1.
    corner = mWidth > 1 ? corner.substr(1, 6) + " watch" : " watching   ";
  }
  Elements heads{mWatching ? text(corner) | bold : text(corner)};
  // A cell is 2·width + 2 columns wide (its digits plus the two bracket columns). A head is " XX "
  // plus this padding, so at width 4 both are 10 columns.
  const std::string padding(2 * mWidth - 2, ' ');
  for (uint64_t column = 0; column < unitsPerRow(); ++column) {
    // A column head is the byte offset within the row: at width 4, the heads read 00, 04, 08 and
    // 0C.
    heads.push_back(text(" " + toHex(column * mWidth, 2) + " " + padding) | inverted);
  }
  return hbox(std::move(heads));
}

void DataView::previousPage() { setAddress(mAddress - kTableBytes); }

void DataView::nextPage() { setAddress(mAddress + kTableBytes); }

Component DataView::getComponent() {
  // A click on a table not drawn since its rebuild would land on cells the user never saw.
  auto table = CatchEvent(
      mTable, [this](const Event& event) { return event.is_mouse() && !mDrawnSinceRebuild; });
  // The hook ignores both the event and the handled flag. It moves the focus from any active row
  // label to that row's first byte.
  table = withAfterEvent(
      table, [this](const Event& /*event*/, bool /*handled*/) { handLabelFocusToBytes(); });
  return Renderer(table, [this] {
    // The flag is set while the table is drawn, so mouse events pass again only after the new
    // cells have been shown.
    mDrawnSinceRebuild = true;
    return hbox({text(" "), vbox({mTableHeader->Render(), mTable->Render() | frame}), text(" ")});
  });
}

void DataView::handLabelFocusToBytes() {
  for (size_t r = 0; r < mRows.size(); ++r) {
    // The active child is moved to cell perRow·r, the first unit of row r.
    if (mRows[r]->ActiveChild() == mRowLabels[r]) {
      mRows[r]->SetActiveChild(mCells[unitsPerRow() * r]);
    }
  }
}

// The library's ASCII button, with a changed value set apart.
Element DataView::drawCell(size_t k, const EntryState& state) const {
  Element label = text(state.label);
  // `mChanged` is set by the last `readUnits`, so a watched unit loses its marking once a read
  // finds it unchanged.
  if (mChanged[k]) {
    label |= bold;
    label |= underlined;
  }
  // A focused cell shows brackets and an unfocused one shows spaces, so every cell keeps the same
  // width.
  return hbox({text(state.focused ? "[" : " "), label, text(state.focused ? "]" : " ")});
}

Component DataView::makeCell(size_t k) {
  // The transform is replaced so that `drawCell` can mark changed values inside the library's
  // ASCII style.
  ButtonOption option = ButtonOption::Ascii();
  option.transform = [this, k](const EntryState& state) { return drawCell(k, state); };
  auto button = Button(
      &mLabels[k], [this, k] { activateCell(k); }, option);
  // `handleCellKey` sees each key first. Only the Up and Down arrows that it moves on are
  // consumed; other keys reach the button and the row.
  return CatchEvent(button, [this, k](const Event& event) { return handleCellKey(k, event); });
}

Component DataView::makeRowLabel(size_t r) {
  // The row address is fixed when the label is made: at address 0x1000, row 2 reads 0x1020. A new
  // address therefore needs a rebuild.
  const uint64_t rowAddress = mAddress + 16 * r;
  const std::string label =
      " 0x" + toHex(rowAddress, 8, rowAddress >= kLabelAbbreviationLimit) + " ";
  return Renderer([this, r, label](bool focused) {
    // A label never keeps the focus: it hands it to the first byte of its row.
    if (focused) {
      mCells[unitsPerRow() * r]->TakeFocus();
    }
    return text(label) | inverted;
  });
}

void DataView::activateCell(size_t k) {
  if (sharedState.readOnly) {
    showMessage("memquill runs read-only and writes nothing: it was started with -r.");
    return;
  }
  *sharedState.changeAddress = mAddress + k * mWidth;
  *sharedState.changeWidth = mWidth;
  *sharedState.changeShownValue = mValues[k];
  sharedState.activeDataView = this;
  *sharedState.showChangeValueModal = true;
}

bool DataView::handleCellKey(size_t k, const Event& event) {
  const size_t perRow = unitsPerRow();
  // k / perRow gives the row: at width 2, unit 19 is in row 2.
  const size_t r = k / perRow;
  // From row 0, Up is not consumed and passes on to the container.
  if (event == Event::ArrowUp && r >= 1) {
    mCells[k - perRow]->TakeFocus();
    return true;
  }
  // Rows run from 0 to 15, so Down from row 14 reaches the last row. k + perRow then stays below
  // 16·perRow, the unit count.
  if (event == Event::ArrowDown && r <= 14) {
    mCells[k + perRow]->TakeFocus();
    return true;
  }
  return false;
}
