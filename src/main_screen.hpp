#pragma once

#include <memory>
#include <string>
#include <vector>

#include <ftxui/component/component.hpp>

class ChangeValueModal;
class Devices;
class Memory;
class MessageModal;
class PCI;
class PciDeviceSelectModal;
class PciDeviceSummaryModal;

// The one screen: title, page menu, the selected page and the dialogs stacked over them, in a
// fixed 80 x 24 frame centred in the terminal. Build it once `sharedState` is complete; it
// owns the pages and dialogs, which must outlive every use of `sharedState`'s pointers.
// The PCI and Devices pages are offered only where PCI functions were found in a usable ECAM
// window, and each is built when first needed: they read the window.
class MainScreen {
 public:
  MainScreen();
  ~MainScreen();

  ftxui::Component getComponent();

 private:
  struct Dialog {
    ftxui::Component component;
    bool* shown;
  };

  int addPage(const std::string& name, ftxui::Component page);
  void buildChosenPage();
  PCI& pciPage();
  Devices& devicesPage();
  void showPage(int page);
  ftxui::Component pageMenu();
  ftxui::Component topDialog() const;
  ftxui::Component keyLayer() const;
  ftxui::Component shownLayer() const;

  std::vector<std::string> mPageNames;
  int mSelectedPage = 0;
  int mFocusedPageEntry = 0;
  // Where each page's entry was added; -1 for a page not offered.
  int mMemoryPage = -1;
  int mPciPage = -1;
  int mDevicesPage = -1;
  std::unique_ptr<Memory> mMemory;
  std::unique_ptr<PCI> mPci;
  std::unique_ptr<Devices> mDevices;
  std::unique_ptr<ChangeValueModal> mChangeValueModal;
  std::unique_ptr<PciDeviceSelectModal> mPciDeviceSelectModal;
  std::unique_ptr<PciDeviceSummaryModal> mPciDeviceSummaryModal;
  std::unique_ptr<MessageModal> mMessageModal;
  ftxui::Component mPages;
  // The tab's children for the pages built when first needed; each gets its page then.
  ftxui::Component mPciSlot;
  ftxui::Component mDevicesSlot;
  ftxui::Component mMenu;
  ftxui::Component mLayout;
  ftxui::Component mRoot;
  std::vector<Dialog> mDialogs;  // the top one first
};
