#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <ftxui/component/component.hpp>

#include "map/memory_map.hpp"
#include "utils/memory_map_files.hpp"

class ChangeValueModal;
class DataView;
class Devices;
class HelpModal;
class MapPage;
class Memory;
class MessageModal;
class PCI;
class PciDeviceSelectModal;
class PciDeviceSummaryModal;
class WriteLogModal;

// The one screen: title, page menu, the selected page and the dialogs stacked over them, in a
// fixed 80 x 24 frame centred in the terminal. Build it once `sharedState` is complete; it
// owns the pages and dialogs, which must outlive every use of `sharedState`'s pointers.
// The PCI and Devices pages are offered only where PCI functions were found in a usable ECAM
// window, and each is built when first needed: they read the window. The memory map (read
// from `memoryMapPaths`) names the Memory page's region and fills the Map page, the last of
// the menu.
class MainScreen {
 public:
  static constexpr int kWidth = 80;
  static constexpr int kHeight = 24;

  explicit MainScreen(MemoryMapPaths memoryMapPaths = {});
  ~MainScreen();

  ftxui::Component getComponent();

  // The event that reads the watched tables again; nothing a terminal sends looks like it.
  static ftxui::Event watchTick();
  // Whether the table in view is watched and no dialog covers it, so that ticks are wanted.
  bool watching() const;

 private:
  struct Dialog {
    ftxui::Component component;
    bool* shown;
  };

  ftxui::Component pageMenu();
  int addPage(const std::string& name, ftxui::Component page);
  void buildChosenPage();
  PCI& pciPage();
  Devices& devicesPage();
  void showPage(int page);
  ftxui::Component topDialog() const;
  ftxui::Component keyLayer() const;
  ftxui::Component shownLayer() const;
  bool openDialogKey(const ftxui::Event& event);
  bool tick(const ftxui::Event& event);
  DataView* shownTable() const;

  std::vector<std::string> mPageNames;
  int mSelectedPage = 0;
  int mFocusedPageEntry = 0;
  // Where each page's entry was added; -1 for a page not offered.
  int mMemoryEntry = -1;
  int mPciEntry = -1;
  int mDevicesEntry = -1;
  int mMapEntry = -1;
  MemoryMapPaths mMemoryMapPaths;
  MemoryMap mMemoryMap;
  std::unique_ptr<Memory> mMemory;
  std::unique_ptr<PCI> mPci;
  std::unique_ptr<Devices> mDevices;
  std::unique_ptr<MapPage> mMapPage;
  std::unique_ptr<ChangeValueModal> mChangeValueModal;
  std::unique_ptr<PciDeviceSelectModal> mPciDeviceSelectModal;
  std::unique_ptr<PciDeviceSummaryModal> mPciDeviceSummaryModal;
  std::unique_ptr<WriteLogModal> mWriteLogModal;
  std::unique_ptr<HelpModal> mHelpModal;
  std::unique_ptr<MessageModal> mMessageModal;
  ftxui::Component mPages;
  ftxui::Component mPciSlot;      // holds the PCI page once it is built
  ftxui::Component mDevicesSlot;  // holds the Devices page once it is built
  ftxui::Component mMenu;
  ftxui::Component mLayout;
  ftxui::Component mRoot;
  std::vector<Dialog> mDialogs;  // the top one first
};
