#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>
#include <ftxui/component/mouse.hpp>

#include "devices.hpp"
#include "main_screen.hpp"
#include "support/config_bytes.hpp"
#include "support/fake_memory.hpp"
#include "support/screen_text.hpp"

using ftxui::Event;

namespace {

constexpr uint64_t kEcamBase = 0x10000;
constexpr uint64_t kBarAddress = 0x30000;  // inside the fake memory

constexpr const char* kNames =
    "8086  Intel Corporation\n"
    "\t10d3  82574L Gigabit Network Connection\n"
    "1af4  Red Hat, Inc.\n"
    "C 02  Network controller\n"
    "\t00  Ethernet controller\n"
    "C 06  Bridge\n"
    "\t00  Host bridge\n";

// A host bridge at 00:00:0 and a network function at 00:01:0 with a memory BAR, a PM
// capability at 0x40 and AER at 0x100, then `extra` functions with headers only.
struct DevicesMemory : FakeMemory {
  explicit DevicesMemory(int extra = 0) : FakeMemory(0x200000) {
    mcfgBaseAddress = kEcamBase;
    pciDevices = {{0, 0, 0, 0x8086, 0x0D57}, {0, 1, 0, 0x8086, 0x10D3}};
    ConfigBytes bridge;
    bridge.header(0x8086, 0x0D57, 0x060000);
    write(kEcamBase, bridge.bytes);
    ConfigBytes nic;
    nic.header(0x8086, 0x10D3, 0x020000).set32(0x10, kBarAddress);
    nic.capability(0x40, 0x01, 0, true).extended(0x100, 0x0001, 0);
    write(kEcamBase + 0x8000, nic.bytes);
    for (int i = 0; i < extra; ++i) {
      const PciDeviceEntry entry{1, static_cast<uint8_t>(i), 0, 0x1AF4, 0x1000};
      pciDevices.push_back(entry);
      ConfigBytes other(16);
      other.header(0x1AF4, 0x1000, 0x020000);
      write(kEcamBase + 0x100000 + 0x8000 * static_cast<uint64_t>(i), other.bytes);
    }
  }
};

class DevicesPageTest : public ::testing::Test {
 protected:
  DevicesPageTest() {
    char name[] = "/tmp/memquill-devices-XXXXXX";
    mDir = mkdtemp(name);
    std::ofstream(mDir + "/pci.ids") << kNames;
    std::filesystem::create_directories(mDir + "/devices/0000:00:01.0");
    std::filesystem::create_symlink("../../bus/pci/drivers/e1000e",
                                    mDir + "/devices/0000:00:01.0/driver");
  }
  ~DevicesPageTest() override { std::filesystem::remove_all(mDir); }

  // The page as the main screen builds it, with this test's database and sysfs tree.
  ftxui::Component open(const std::vector<std::string>& idsPaths) {
    devices = std::make_unique<Devices>(
        Devices::Targets{[this](uint64_t address) { shownMemory.push_back(address); },
                         [this](size_t function, uint64_t address) {
                           shownConfiguration.emplace_back(function, address);
                         }},
        idsPaths, mDir + "/devices");
    component = devices->getComponent();
    component->TakeFocus();
    return component;
  }
  ftxui::Component openWithNames() { return open({mDir + "/missing.ids", mDir + "/pci.ids"}); }
  std::string row(int y) { return RenderedScreen(component, 80, 20).row(y); }
  bool rowSelected(int y) { return RenderedScreen(component, 80, 20).pixelAt(3, y).inverted; }
  void keys(const std::vector<Event>& events) {
    for (const auto& event : events) {
      component->OnEvent(event);
    }
  }

  DevicesMemory memory{30};
  std::string mDir;
  std::unique_ptr<Devices> devices;
  ftxui::Component component;
  std::vector<uint64_t> shownMemory;
  std::vector<std::pair<size_t, uint64_t>> shownConfiguration;
};

TEST_F(DevicesPageTest, ListsFunctionsWithNamesAndDriversCutToTheFrameAndScrolls) {
  openWithNames();
  EXPECT_EQ(row(0), " * Functions : 32 | Names : " + mDir + "/pci.ids" +
                        std::string(80 - 36 - mDir.size(), ' '));
  EXPECT_EQ(row(2),
            "│ 00:00:0  Host bridge: Intel Corporation 0x0D57" + std::string(31, ' ') + "│");
  const std::string nic =
      "00:01:0  Ethernet controller: Intel Corporation 82574L Gigabit Network Connection "
      "[e1000e]";
  EXPECT_EQ(row(3), "│ " + nic.substr(0, 77) + "│");
  EXPECT_NE(row(4).find("01:00:0  Ethernet controller: Red Hat, Inc. 0x1000"), std::string::npos);

  keys({Event::End});
  EXPECT_NE(row(18).find("01:1D:0"), std::string::npos);  // the last function, in view
  EXPECT_TRUE(rowSelected(18));
  keys({Event::PageUp});
  EXPECT_NE(row(2).find("01:0C:0"), std::string::npos);
  EXPECT_TRUE(rowSelected(2));
  keys({Event::Home});
  EXPECT_NE(row(2).find("00:00:0"), std::string::npos);
  EXPECT_TRUE(rowSelected(2));
}

TEST_F(DevicesPageTest, WithoutTheDatabaseTheFirstLineSaysSoAndIdsShowInHexadecimal) {
  open({mDir + "/missing.ids"});
  EXPECT_NE(row(0).find("PCI names are not installed"), std::string::npos) << row(0);
  EXPECT_NE(row(3).find("00:01:0  class 0x0200: 0x8086 0x10D3 [e1000e]"), std::string::npos);
}

TEST_F(DevicesPageTest, ReturnOpensTheDetailsAndEscapeOrBackReturnsToTheSameLine) {
  openWithNames();
  row(0);
  keys({Event::ArrowDown, Event::Return});
  // A click made on the list lands on nothing of the details not drawn yet: not on " Back ",
  // whose box is still empty at (0, 0).
  component->OnEvent(leftClick(0, 0));
  EXPECT_EQ(row(0).substr(0, 27), " * Device : 00:01:0  [Back]");
  EXPECT_EQ(row(2).substr(0, 12), "│ Identity");
  EXPECT_NE(row(3).find("Vendor              0x8086  Intel Corporation"), std::string::npos);
  keys({Event::Escape});
  EXPECT_TRUE(rowSelected(3));
  EXPECT_NE(row(3).find("00:01:0"), std::string::npos);

  component->OnEvent(leftClick(5, 2));  // a click on the first function opens it
  EXPECT_EQ(row(0).substr(0, 19), " * Device : 00:00:0");
  keys({Event::ArrowUp, Event::Return});  // from the first line up to " Back "
  EXPECT_TRUE(rowSelected(2));
  EXPECT_NE(row(2).find("00:00:0"), std::string::npos);
}

TEST_F(DevicesPageTest, ARegionLeadsToTheMemoryTableAndACapabilityToTheConfigurationTable) {
  openWithNames();
  keys({Event::ArrowDown, Event::Return});
  const auto lineOf = [this](const std::string& text) {
    // Moves the selection from the top to the line that shows `text`.
    keys({Event::Home});
    for (int i = 0; i < 40; ++i) {
      const RenderedScreen screen(component, 80, 20);
      for (int y = 2; y < 19; ++y) {
        if (screen.row(y).find(text) != std::string::npos && rowSelected(y)) {
          return true;
        }
      }
      component->OnEvent(Event::ArrowDown);
    }
    return false;
  };
  ASSERT_TRUE(lineOf("BAR0  memory at 0x00030000"));
  keys({Event::Return});
  ASSERT_TRUE(lineOf("Vendor"));
  keys({Event::Return});  // leads nowhere
  ASSERT_TRUE(lineOf("0x40  0x01  Power Management"));
  keys({Event::Return});
  ASSERT_TRUE(lineOf("power state D0"));
  keys({Event::Return});
  ASSERT_TRUE(lineOf("0x100  0x0001  Advanced Error Reporting"));
  keys({Event::Return});
  EXPECT_EQ(shownMemory, std::vector<uint64_t>{kBarAddress});
  const std::vector<std::pair<size_t, uint64_t>> rows = {
      {1, kEcamBase + 0x8040}, {1, kEcamBase + 0x8040}, {1, kEcamBase + 0x8100}};
  EXPECT_EQ(shownConfiguration, rows);
}

TEST_F(DevicesPageTest, F5ReadsTheListAndTheDetailsAgain) {
  openWithNames();
  row(0);
  memory.poke(kEcamBase + 0x0A, 0x00);  // the host bridge's subclass: now 0x0000
  memory.poke(kEcamBase + 0x0B, 0x02);  // class 0x02
  EXPECT_NE(row(2).find("Host bridge"), std::string::npos);  // as read before
  keys({Event::F5});
  EXPECT_NE(row(2).find("00:00:0  Ethernet controller: Intel Corporation"), std::string::npos);

  keys({Event::ArrowDown, Event::Return, Event::ArrowDown});
  memory.poke(kEcamBase + 0x8002, 0x00);
  keys({Event::F5});
  EXPECT_NE(row(3).find("Vendor              0x8086"), std::string::npos);
  EXPECT_NE(row(4).find("Device              0x1000"), std::string::npos);
  EXPECT_TRUE(rowSelected(3));  // on the same line
}

// The main screen wires the page to the others: a region shows the Memory page at its address,
// a capability the PCI page on the function, whose "Summary" then reads that function.
class MainScreenDevicesTest : public ::testing::Test {
 protected:
  std::string row(int y) { return RenderedScreen(component, 80, 24).row(y); }
  void keys(const std::vector<Event>& events) {
    for (const auto& event : events) {
      component->OnEvent(event);
      RenderedScreen(component, 80, 24);
    }
  }

  DevicesMemory memory;
  MainScreen mainScreen;
  ftxui::Component component = mainScreen.getComponent();
};

TEST_F(MainScreenDevicesTest, DevicesLeadIntoTheMemoryAndPciTables) {
  EXPECT_EQ(RenderedScreen(component, 80, 24).cells(1, 2, 24), " Memory   PCI   Devices ");
  keys({Event::ArrowUp, Event::ArrowRight, Event::ArrowRight, Event::Return});
  EXPECT_EQ(row(4).substr(0, 19), " * Functions : 2 | ");
  // The network function's BAR0 is the 13th line of its details.
  keys({Event::ArrowDown, Event::Return});
  for (int i = 0; i < 12; ++i) {
    keys({Event::ArrowDown});
  }
  EXPECT_NE(row(18).find("BAR0  memory at 0x00030000"), std::string::npos) << row(18);
  keys({Event::Return});
  EXPECT_EQ(row(4).substr(0, 33), " * Address : 0x0000000000030000 [");
  EXPECT_NE(row(7).find(" 0x00030000 "), std::string::npos);

  keys({Event::ArrowUp, Event::ArrowRight, Event::ArrowRight, Event::Return});
  EXPECT_EQ(row(4).substr(0, 20), " * Device : 00:01:0 ");    // the details as left
  keys({Event::ArrowDown, Event::ArrowDown, Event::Return});  // 0x40, Power Management
  EXPECT_EQ(row(4).substr(0, 55), " * Device :  00:01:0   [Summary] | Address : 0x00018040");
  EXPECT_EQ(*sharedState.selectedPciDevice, 1);
  keys({Event::ArrowRight, Event::Return});  // "Summary"
  ASSERT_TRUE(memory.showPciDeviceSummaryModal);
  EXPECT_EQ((*sharedState.pciConfigHeader)[2], 0xD3);  // device 0x10D3
}

}  // namespace
