#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <ftxui/component/component.hpp>

#include "devices_text.hpp"

class PciIds;
class ScrollList;

// The details of one function on the Devices page: its identity, regions, bridge windows and
// capabilities as decoded from its configuration space and sysfs files, read when opened and
// again on `reread`. A line leads on: a memory region to the Memory page at its address, a
// capability to the PCI page on the row that holds it.
class DeviceDetails {
 public:
  struct Targets {
    std::function<void()> back;
    std::function<void(uint64_t address)> showMemory;
    std::function<void(size_t function, uint64_t address)> showConfiguration;
  };

  DeviceDetails(int rows, const PciIds* ids, std::string devicesDir, Targets targets);
  ~DeviceDetails();

  // Reads function `function` of `pciDevices` and shows it from its first line.
  void open(size_t function);
  void reread();
  ftxui::Component getComponent();

 private:
  void read();
  void activate(size_t line);
  ftxui::Element draw();

  const PciIds* mIds;
  std::string mDevicesDir;
  Targets mTargets;
  size_t mFunction = 0;
  std::string mDeviceText;
  std::vector<DetailLine> mLines;
  ftxui::Component mBackButton;
  std::shared_ptr<ScrollList> mList;
  ftxui::Component mContainer;
};
