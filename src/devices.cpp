/*
 * Builds the Devices page, which has two views: the function list and one function's details. A
 * `Container::Tab` switches between them through `mView`. The ID database is parsed only when a
 * file was found and not refused. Both views receive the same non-owning `PciIds` pointer, which
 * is null otherwise. `handleKey` sees each event before the views do: it drops mouse events while
 * the shown view differs from the one last drawn, rereads the current view on F5, and goes back to
 * the list on Escape. `draw` records which view it drew.
 */
#include "devices.hpp"

#include <utility>

#include <ftxui/component/event.hpp>
#include <ftxui/dom/elements.hpp>

#include "device_details.hpp"
#include "device_list.hpp"
#include "pci/pci_ids.hpp"
#include "shared_state.hpp"

using namespace ftxui;

namespace {

// The page has 20 rows: its first line and a bordered box of 17 lines, as the PCI page's table.
constexpr int kRows = 17;
// These are the children's indexes in the tab container, which is built list first.
constexpr int kListView = 0;
constexpr int kDetailsView = 1;

// The header names the file in use. Otherwise it says that no file is installed, or gives the
// file's refusal reason.
std::string namesText(const PciIdsFile& file) {
  if (file.path.empty()) {
    return "PCI names are not installed (pci.ids): IDs in hexadecimal";
  }
  if (!file.refusal.empty()) {
    return "PCI names not read: " + file.path + " " + file.refusal;
  }
  return "Names : " + file.path;
}

}  // namespace

Devices::Devices(Targets targets, const std::vector<std::string>& idsPaths,
                 std::string devicesDir) {
  PciIdsFile file = readPciIdsFile(idsPaths);
  mNamesText = namesText(file);
  // Without a readable file, `mIds` stays null and identifiers show in hex.
  if (file.refusal.empty() && !file.path.empty()) {
    mIds = std::make_unique<PciIds>(std::move(file.text));
  }
  // `devicesDir` is copied here and only moved afterwards, into the details, so this order must be
  // kept.
  mList = std::make_unique<DeviceList>(kRows, mIds.get(), devicesDir,
                                       [this](size_t function) { openDetails(function); });
  // The details' Back button leads to `showList`, and the other two targets are passed on
  // unchanged.
  DeviceDetails::Targets detailTargets{[this] { showList(); }, std::move(targets.showMemory),
                                       std::move(targets.showConfiguration)};
  mDetails = std::make_unique<DeviceDetails>(kRows, mIds.get(), std::move(devicesDir),
                                             std::move(detailTargets));
  // Each component is taken once, so the tab container and `draw` render the same instance.
  mListComponent = mList->getComponent();
  mDetailsComponent = mDetails->getComponent();
  mContainer = CatchEvent(Container::Tab({mListComponent, mDetailsComponent}, &mView),
                          [this](const Event& event) { return handleKey(event); });
}

Devices::~Devices() = default;

Component Devices::getComponent() {
  return Renderer(mContainer, [this] { return draw(); });
}

void Devices::openDetails(size_t function) {
  mDetails->open(function);
  // The details are read before the view switches, so they are never drawn with the previous
  // function's lines.
  mView = kDetailsView;
}

void Devices::showList() {
  mView = kListView;
  // Giving the list the focus again lets arrow keys act on it right away.
  mListComponent->TakeFocus();
}

bool Devices::handleKey(const Event& event) {
  // A click made on one view lands on nothing in the other: the controls' boxes are old.
  if (event.is_mouse() && mView != mDrawnView) {
    // Consuming the click keeps it from reaching the newly shown view.
    return true;
  }
  if (event == Event::F5) {
    if (mView == kListView) {
      mList->reread();
    } else {
      mDetails->reread();
    }
    return true;
  }
  if (event == Event::Escape && mView == kDetailsView) {
    showList();
    return true;
  }
  return false;
}

Element Devices::draw() {
  // `handleKey` compares the current view with this to detect a switch that has not been drawn
  // yet.
  mDrawnView = mView;
  if (mView == kDetailsView) {
    return mDetailsComponent->Render();
  }
  // This is the number of functions in `pciDevices`.
  const std::string count = std::to_string(sharedState.pciDevices->size());
  return vbox({
      text(" * Functions : " + count + " | " + mNamesText),
      mListComponent->Render() | border,
  });
}
