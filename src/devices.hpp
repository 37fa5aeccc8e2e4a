#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <ftxui/component/component.hpp>

#include "utils/pci_discovery.hpp"
#include "utils/pci_ids_file.hpp"

class DeviceDetails;
class DeviceList;
class PciIds;

// The page that knows the PCI functions: a list of them with their names and drivers, and the
// decoded details of one, whose regions and capabilities lead into the Memory and PCI pages'
// tables. Build it when the user first chooses it: it reads the ID database then, and the
// ECAM window as lines come into view.
class Devices {
 public:
  struct Targets {
    std::function<void(uint64_t address)> showMemory;
    // Shows the PCI page on function `function` of `pciDevices`, its table at `address`.
    std::function<void(size_t function, uint64_t address)> showConfiguration;
  };

  explicit Devices(Targets targets,
                   const std::vector<std::string>& idsPaths = {kPciIdsPaths.begin(),
                                                               kPciIdsPaths.end()},
                   std::string devicesDir = kPciDevicesDir);
  ~Devices();

  ftxui::Component getComponent();

 private:
  void openDetails(size_t function);
  void showList();
  bool handleKey(const ftxui::Event& event);
  ftxui::Element draw();

  std::unique_ptr<PciIds> mIds;
  std::string mNamesText;
  std::unique_ptr<DeviceList> mList;
  std::unique_ptr<DeviceDetails> mDetails;
  int mView = 0;
  int mDrawnView = 0;
  ftxui::Component mListComponent;
  ftxui::Component mDetailsComponent;
  ftxui::Component mContainer;
};
