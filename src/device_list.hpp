#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <ftxui/component/component.hpp>

class PciIds;
class ScrollList;

// The Devices page's list: one line per function of `pciDevices`, in its order, with the
// class, vendor and device names and the bound driver. A line's header bytes and driver are
// read when the line first comes into view, and again after `reread`.
class DeviceList {
 public:
  // `ids` is null without the database; `open` gets the index of an activated line.
  DeviceList(int rows, const PciIds* ids, std::string devicesDir, std::function<void(size_t)> open);
  ~DeviceList();

  ftxui::Component getComponent();
  void reread();

 private:
  const std::string& line(size_t index);

  const PciIds* mIds;
  std::string mDevicesDir;
  std::vector<std::string> mLines;
  std::vector<bool> mRead;
  std::shared_ptr<ScrollList> mList;
};
