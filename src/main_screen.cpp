#include "main_screen.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include <ftxui/component/event.hpp>
#include <ftxui/component/mouse.hpp>
#include <ftxui/dom/elements.hpp>

#include "change_value_modal.hpp"
#include "dataview.hpp"
#include "devices.hpp"
#include "help_modal.hpp"
#include "map_page.hpp"
#include "memory.hpp"
#include "message_modal.hpp"
#include "pci.hpp"
#include "pci_device_select_modal.hpp"
#include "pci_device_summary_modal.hpp"
#include "shared_state.hpp"
#include "utils/event_hooks.hpp"
#include "utils/input_gate.hpp"
#include "utils/pci_discovery.hpp"
#include "write_log_modal.hpp"

using namespace ftxui;

namespace {

// The Linux console and tmux send Home and End as "ESC [1~" and "ESC [4~", which the
// library does not know; give the fields the keys the user pressed.
Component withConsoleHomeEnd(const Component& screen) {
  return CatchEvent(screen, [screen](const Event& event) {
    if (event == Event::Special("\x1B[1~")) {
      return screen->OnEvent(Event::Home);
    }
    if (event == Event::Special("\x1B[4~")) {
      return screen->OnEvent(Event::End);
    }
    return false;
  });
}

bool pciOffered() {
  return !sharedState.pciDevices->empty() && *sharedState.mcfgBaseAddress != 0 &&
         ecamWindowFits(*sharedState.mcfgBaseAddress, *sharedState.pciDevices);
}

bool isLeftPress(Event event) {
  return event.is_mouse() && event.mouse().button == Mouse::Left &&
         event.mouse().motion == Mouse::Pressed;
}

}  // namespace

MainScreen::MainScreen(MemoryMapPaths memoryMapPaths)
    : mMemoryMapPaths(std::move(memoryMapPaths)),
      mMemoryMap(readMemoryMap(mMemoryMapPaths)),
      mMemory(std::make_unique<Memory>(0, &mMemoryMap)),
      mMapPage(std::make_unique<MapPage>(
          &mMemoryMap,
          [this] {
            MemoryMap map = readMemoryMap(mMemoryMapPaths);
            map.strictDevmem = readStrictDevmem(mMemoryMapPaths);
            return map;
          },
          [this](uint64_t address) {
            mMemory->showAt(address);
            showPage(mMemoryEntry);
          })),
      mChangeValueModal(std::make_unique<ChangeValueModal>()),
      mPciDeviceSelectModal(std::make_unique<PciDeviceSelectModal>()),
      mPciDeviceSummaryModal(std::make_unique<PciDeviceSummaryModal>()),
      mWriteLogModal(std::make_unique<WriteLogModal>()),
      mHelpModal(std::make_unique<HelpModal>()),
      mMessageModal(std::make_unique<MessageModal>()),
      mPages(Container::Tab({}, &mSelectedPage)),
      mPciSlot(Container::Stacked({})),
      mDevicesSlot(Container::Stacked({})) {
  mMemoryEntry = addPage(" Memory ", mMemory->getComponent());
  if (pciOffered()) {
    mPciEntry = addPage(" PCI ", mPciSlot);
    mDevicesEntry = addPage(" Devices ", mDevicesSlot);
  }
  mMapEntry = addPage(" Map ", mMapPage->getComponent());
  mMenu = pageMenu();
  mLayout = Container::Vertical({mMenu, mPages});
  // Start in the page, where typing and paging work at once.
  mLayout->SetActiveChild(mPages);

  mRoot = Renderer(mLayout, [this] {
    const std::string title =
        "memquill " + sharedState.versionString + (sharedState.readOnly ? " (read-only)" : "");
    return vbox({text(title) | bold | hcenter, mMenu->Render(), mPages->Render() | frame | flex});
  });
  // The message layer is the outermost: a refusal shows over any other dialog.
  mDialogs = {
      {mMessageModal->getComponent(), sharedState.showMessageModal},
      {mHelpModal->getComponent(), sharedState.showHelpModal},
      {mWriteLogModal->getComponent(), sharedState.showWriteLogModal},
      {mPciDeviceSummaryModal->getComponent(), sharedState.showPciDeviceSummaryModal},
      {mPciDeviceSelectModal->getComponent(), sharedState.showPciDeviceSelectModal},
      {mChangeValueModal->getComponent(), sharedState.showChangeValueModal},
  };
  for (auto dialog = mDialogs.rbegin(); dialog != mDialogs.rend(); ++dialog) {
    mRoot |= Modal(dialog->component, dialog->shown);
  }
}

MainScreen::~MainScreen() = default;

Component MainScreen::getComponent() {
  auto withHelp =
      CatchEvent(mRoot, [this](const Event& event) { return tick(event) || openDialogKey(event); });
  return Make<InputGate>(
             withConsoleHomeEnd(withHelp), [this] { return keyLayer(); },
             [this] { return shownLayer(); }) |
         size(WIDTH, EQUAL, kWidth) | size(HEIGHT, EQUAL, kHeight) | center;
}

int MainScreen::addPage(const std::string& name, Component page) {
  mPageNames.push_back(name);
  mPages->Add(std::move(page));
  return static_cast<int>(mPageNames.size()) - 1;
}

// The PCI and Devices pages read the ECAM window and the Map page its files: not before the
// user asks for them.
void MainScreen::buildChosenPage() {
  if (mSelectedPage == mPciEntry) {
    pciPage();
  } else if (mSelectedPage == mDevicesEntry) {
    devicesPage();
  } else if (mSelectedPage == mMapEntry) {
    mMapPage->shown();
  }
}

PCI& MainScreen::pciPage() {
  if (!mPci) {
    mPci = std::make_unique<PCI>(
        ecamAddress(*sharedState.mcfgBaseAddress, sharedState.pciDevices->front()));
    mPciSlot->Add(mPci->getComponent());
  }
  return *mPci;
}

Devices& MainScreen::devicesPage() {
  if (!mDevices) {
    Devices::Targets targets{
        [this](uint64_t address) {
          // A region's registers: shown at 32 bits, the access most devices define.
          mMemory->showAt(address, 4);
          showPage(mMemoryEntry);
        },
        [this](size_t function, uint64_t address) {
          pciPage().showFunction(function, address);
          mPciDeviceSelectModal->followSelection(*sharedState.selectedPciDevice);
          showPage(mPciEntry);
        },
    };
    mDevices = std::make_unique<Devices>(std::move(targets));
    mDevicesSlot->Add(mDevices->getComponent());
  }
  return *mDevices;
}

// Another page leads here: the menu's cursor follows, so Return there acts on the page shown,
// and the keys go to the page.
void MainScreen::showPage(int page) {
  mSelectedPage = page;
  mFocusedPageEntry = page;
  mPages->TakeFocus();
}

Component MainScreen::pageMenu() {
  MenuOption option = MenuOption::Horizontal();
  option.focused_entry = &mFocusedPageEntry;
  option.on_change = [this] { buildChosenPage(); };
  // Choosing a page (Return or a click) goes into it, where its keys work at once.
  option.on_enter = [this] { mPages->TakeFocus(); };
  auto menu = withAfterEvent(Menu(&mPageNames, &mSelectedPage, option),
                             [this](const Event& event, bool handled) {
                               if (handled && isLeftPress(event)) {
                                 mPages->TakeFocus();
                               }
                             });
  return menu | border;
}

// F1 lists the keys over whatever is shown but a message, which keeps the keys. F7 lists the
// writes over a page only: an undo must not change memory under a dialog that shows it.
bool MainScreen::openDialogKey(const Event& event) {
  if (event == Event::F1 && !*sharedState.showMessageModal) {
    *sharedState.showHelpModal = true;
    return true;
  }
  if (event == Event::F7 && !topDialog()) {
    *sharedState.showWriteLogModal = true;
    return true;
  }
  return false;
}

Event MainScreen::watchTick() { return Event::Special("memquill:watch-tick"); }

// No ticks while a dialog is up: they would read nothing.
bool MainScreen::watching() const {
  const DataView* table = shownTable();
  return table != nullptr && table->isWatching() && !topDialog();
}

// Only the table in view is read: a change is marked where the user sees it, and a register
// that clears when read is not read behind the user's back. Not under a dialog either: it
// may be about to write there.
bool MainScreen::tick(const Event& event) {
  if (event != watchTick()) {
    return false;
  }
  DataView* table = shownTable();
  if (table != nullptr && table->isWatching() && !topDialog()) {
    table->watchTick();
  }
  return true;
}

DataView* MainScreen::shownTable() const {
  if (mSelectedPage == mMemoryEntry) {
    return &mMemory->dataView();
  }
  return mSelectedPage == mPciEntry && mPci ? &mPci->dataView() : nullptr;
}

Component MainScreen::topDialog() const {
  const auto top = std::find_if(mDialogs.begin(), mDialogs.end(),
                                [](const Dialog& dialog) { return *dialog.shown; });
  return top != mDialogs.end() ? top->component : nullptr;
}

Component MainScreen::keyLayer() const {
  if (Component dialog = topDialog()) {
    return dialog;
  }
  return mLayout->ActiveChild() == mPages ? mPages->ActiveChild() : mMenu;
}

Component MainScreen::shownLayer() const {
  Component dialog = topDialog();
  return dialog ? dialog : mPages->ActiveChild();
}
