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
// The PCI page is offered only where PCI functions were found in a usable ECAM window, and
// built when the user first chooses it. The memory map (read from `memoryMapPaths`) names the
// Memory page's region and fills the Map page, the last of the menu.
class MainScreen {
 public:
  static constexpr int kWidth = 80;
  static constexpr int kHeight = 24;

  explicit MainScreen(MemoryMapPaths memoryMapPaths = {});
  ~MainScreen();

  ftxui::Component getComponent();

  // The event that reads the watched tables again; nothing a terminal sends looks like it.
  static ftxui::Event watchTick();
  // Whether the table in view is watched, so that ticks are wanted.
  bool watching() const;

 private:
  struct Dialog {
    ftxui::Component component;
    bool* shown;
  };

  ftxui::Component pageMenu();
  void pageChosen();
  void choosePage(const ftxui::Component& page);
  void showMemoryAt(uint64_t address);
  ftxui::Component topDialog() const;
  ftxui::Component keyLayer() const;
  ftxui::Component shownLayer() const;
  bool openDialogKey(const ftxui::Event& event);
  bool tick(const ftxui::Event& event);
  DataView* shownTable() const;

  std::vector<std::string> mPageNames{" Memory "};
  int mSelectedPage = 0;
  int mMenuFocus = 0;  // the entry the menu's cursor is on
  MemoryMapPaths mMemoryMapPaths;
  MemoryMap mMemoryMap;
  std::unique_ptr<Memory> mMemory;
  std::unique_ptr<PCI> mPci;
  std::unique_ptr<MapPage> mMapPage;
  std::unique_ptr<ChangeValueModal> mChangeValueModal;
  std::unique_ptr<PciDeviceSelectModal> mPciDeviceSelectModal;
  std::unique_ptr<PciDeviceSummaryModal> mPciDeviceSummaryModal;
  std::unique_ptr<WriteLogModal> mWriteLogModal;
  std::unique_ptr<HelpModal> mHelpModal;
  std::unique_ptr<MessageModal> mMessageModal;
  ftxui::Component mMemoryPage;
  ftxui::Component mPciSlot;  // holds the PCI page once it is built
  ftxui::Component mMapPageComponent;
  ftxui::Component mPages;
  ftxui::Component mMenu;
  ftxui::Component mLayout;
  ftxui::Component mRoot;
  std::vector<Dialog> mDialogs;  // the top one first
};
