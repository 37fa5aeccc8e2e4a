/*
 * Shows one PCI function's decoded details in a `ScrollList`, with a Back button above it. `open`
 * stores the function's index into `sharedState.pciDevices`, reads it and selects the first line;
 * `reread` only reads again. `read` gathers the configuration space, the sysfs resource text and
 * the bound driver into a `FunctionReading`. `detailLines` turns that reading into `mLines`, and
 * the list is told the lines were replaced. Activating a line calls the memory or configuration
 * target that the line carries.
 */
#include "device_details.hpp"

#include <utility>

#include <ftxui/dom/elements.hpp>

#include "shared_state.hpp"
#include "utils/config_space_read.hpp"
#include "utils/pci_discovery.hpp"
#include "utils/pci_sysfs.hpp"
#include "utils/physical_memory.hpp"
#include "utils/scroll_list.hpp"
#include "utils/simple_button.hpp"

using namespace ftxui;

namespace {
// The PCI page's table starts at the row (16 bytes) that holds a capability.
constexpr uint64_t kRowMask = ~uint64_t{0xF};
}  // namespace

// The list reads its count, texts and activation through callbacks, so it always sees the current
// `mLines`.
DeviceDetails::DeviceDetails(int rows, const PciIds* ids, std::string devicesDir, Targets targets)
    : mIds(ids),
      mDevicesDir(std::move(devicesDir)),
      mTargets(std::move(targets)),
      mBackButton(Button(
          "Back", [this] { mTargets.back(); }, SimpleButton())),
      mList(std::make_shared<ScrollList>(
          rows, [this] { return mLines.size(); },
          [this](size_t index) { return mLines[index].text; },
          [this](size_t index) { activate(index); })) {
  // The Back button sits in a row above the list, so it comes first in the focus order.
  mContainer = Container::Vertical({Container::Horizontal({mBackButton}), mList});
}

DeviceDetails::~DeviceDetails() = default;

void DeviceDetails::open(size_t function) {
  mFunction = function;
  read();
  // The selection is reset before focusing, so each newly opened function starts at its first
  // line.
  mList->select(0);
  mList->TakeFocus();
}

void DeviceDetails::reread() { read(); }

void DeviceDetails::read() {
  // `at` throws std::out_of_range if `mFunction` is past the end of `pciDevices`.
  const PciDeviceEntry& entry = sharedState.pciDevices->at(mFunction);
  mDeviceText = pciDeviceText(entry);
  FunctionReading reading{readConfigSpace(entry, kPageSize), resourceText(mDevicesDir, entry),
                          boundDriver(mDevicesDir, entry)};
  mLines = detailLines(reading, mIds);
  // `mLines` was just replaced and may have a different length, so the list is told.
  mList->linesChanged();
}

Component DeviceDetails::getComponent() {
  return Renderer(mContainer, [this] { return draw(); });
}

void DeviceDetails::activate(size_t line) {
  const DetailLine& chosen = mLines.at(line);
  if (chosen.target == DetailLine::Target::Memory) {
    mTargets.showMemory(chosen.at);
  } else if (chosen.target == DetailLine::Target::Configuration) {
    const PciDeviceEntry& entry = sharedState.pciDevices->at(mFunction);
    // `kRowMask` clears the low four bits. A capability at offset 0x4C opens the table at the
    // function's ECAM address plus 0x40.
    mTargets.showConfiguration(
        mFunction, ecamAddress(*sharedState.mcfgBaseAddress, entry) + (chosen.at & kRowMask));
  }
}

Element DeviceDetails::draw() {
  return vbox({
      hbox({text(" * Device : " + mDeviceText + "  "), mBackButton->Render(),
            text("  Esc: back  F5: read again")}),
      mList->Render() | border,
  });
}
