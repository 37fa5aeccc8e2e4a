/*
 * Builds the Devices list's lines on demand, one per entry of `sharedState.pciDevices`. `mLines`
 * and `mRead` are sized once, when the list is made. `line` reads an entry's first 16
 * configuration bytes and its driver the first time the list asks for it, then returns the cached
 * text. `reread` clears the flags, so every line is read again when next asked.
 */
#include "device_list.hpp"

#include <utility>

#include "devices_text.hpp"
#include "pci/config_space.hpp"
#include "shared_state.hpp"
#include "utils/config_space_read.hpp"
#include "utils/pci_sysfs.hpp"
#include "utils/scroll_list.hpp"

namespace {
// Vendor and device IDs, class and header type.
constexpr size_t kListedHeaderBytes = 16;
}  // namespace

DeviceList::DeviceList(int rows, const PciIds* ids, std::string devicesDir,
                       std::function<void(size_t)> open)
    : mIds(ids),
      mDevicesDir(std::move(devicesDir)),
      mLines(sharedState.pciDevices->size()),
      mRead(sharedState.pciDevices->size()),
      mList(std::make_shared<ScrollList>(
          rows, [this] { return mLines.size(); }, [this](size_t index) { return line(index); },
          std::move(open))) {}

DeviceList::~DeviceList() = default;

ftxui::Component DeviceList::getComponent() { return mList; }

void DeviceList::reread() {
  // The count stays the same. The old texts remain until each line is next requested.
  mRead.assign(mRead.size(), false);
  mList->linesChanged();
}

const std::string& DeviceList::line(size_t index) {
  if (!mRead[index]) {
    const PciDeviceEntry& entry = sharedState.pciDevices->at(index);
    // Only the identity header is read here, not the whole configuration space.
    const std::vector<uint8_t> header = readConfigSpace(entry, kListedHeaderBytes);
    mLines[index] = listLine(entry, ConfigSpace(header), mIds, boundDriver(mDevicesDir, entry));
    mRead[index] = true;
  }
  return mLines[index];
}
