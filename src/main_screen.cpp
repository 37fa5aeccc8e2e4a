#include "main_screen.hpp"

#include <algorithm>

#include <ftxui/component/event.hpp>
#include <ftxui/component/mouse.hpp>
#include <ftxui/dom/elements.hpp>

#include "change_value_modal.hpp"
#include "devices.hpp"
#include "memory.hpp"
#include "message_modal.hpp"
#include "pci.hpp"
#include "pci_device_select_modal.hpp"
#include "pci_device_summary_modal.hpp"
#include "shared_state.hpp"
#include "utils/event_hooks.hpp"
#include "utils/input_gate.hpp"
#include "utils/pci_discovery.hpp"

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

MainScreen::MainScreen()
    : mMemory(std::make_unique<Memory>(0)),
      mChangeValueModal(std::make_unique<ChangeValueModal>()),
      mPciDeviceSelectModal(std::make_unique<PciDeviceSelectModal>()),
      mPciDeviceSummaryModal(std::make_unique<PciDeviceSummaryModal>()),
      mMessageModal(std::make_unique<MessageModal>()),
      mPages(Container::Tab({}, &mSelectedPage)),
      mPciSlot(Container::Stacked({})),
      mDevicesSlot(Container::Stacked({})) {
  mMemoryPage = addPage(" Memory ", mMemory->getComponent());
  if (pciOffered()) {
    mPciPage = addPage(" PCI ", mPciSlot);
    mDevicesPage = addPage(" Devices ", mDevicesSlot);
  }
  mMenu = pageMenu();
  mLayout = Container::Vertical({mMenu, mPages});
  // Start in the page, where typing and paging work at once.
  mLayout->SetActiveChild(mPages);

  mRoot = Renderer(mLayout, [this] {
    return vbox({text("memquill " + sharedState.versionString) | bold | hcenter, mMenu->Render(),
                 mPages->Render() | frame | flex});
  });
  // The message layer is the outermost: a refusal shows over any other dialog.
  mDialogs = {
      {mMessageModal->getComponent(), sharedState.showMessageModal},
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
  return Make<InputGate>(
             withConsoleHomeEnd(mRoot), [this] { return keyLayer(); },
             [this] { return shownLayer(); }) |
         size(WIDTH, EQUAL, 80) | size(HEIGHT, EQUAL, 24) | center;
}

int MainScreen::addPage(const std::string& name, Component page) {
  mPageNames.push_back(name);
  mPages->Add(std::move(page));
  return static_cast<int>(mPageNames.size()) - 1;
}

// The PCI and Devices pages read the ECAM window: not before the user asks for them.
void MainScreen::buildChosenPage() {
  if (mSelectedPage == mPciPage) {
    pciPage();
  } else if (mSelectedPage == mDevicesPage) {
    devicesPage();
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
          mMemory->showAt(address);
          showPage(mMemoryPage);
        },
        [this](size_t function, uint64_t address) {
          pciPage().showFunction(function, address);
          showPage(mPciPage);
        },
    };
    mDevices = std::make_unique<Devices>(std::move(targets));
    mDevicesSlot->Add(mDevices->getComponent());
  }
  return *mDevices;
}

// Another page leads here: the menu follows, and the keys go to the page.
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
