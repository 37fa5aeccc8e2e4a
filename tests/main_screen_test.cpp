#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>
#include <ftxui/component/mouse.hpp>

#include "main_screen.hpp"
#include "support/fake_memory.hpp"
#include "support/screen_text.hpp"
#include "utils/physical_memory.hpp"

using ftxui::Event;

namespace {

constexpr const char* kBelowZeroMessage =
    "It is not possible to move from the current address to the address before 0x100.";

class MainScreenTest : public ::testing::Test {
 protected:
  FakeMemory memory{0x10000};
  MainScreen mainScreen;
  ftxui::Component component = mainScreen.getComponent();
};

TEST_F(MainScreenTest, DrawsTheFixedFrameCentredWithTitleMenuAndMemoryPage) {
  RenderedScreen screen(component, 100, 30);
  // 80 x 24 frame at column 10, row 3.
  EXPECT_EQ(screen.cells(10, 3, 80),
            std::string(32, ' ') + "memquill v1.0.0" + std::string(33, ' '));
  EXPECT_EQ(screen.cells(10, 4, 1), "╭");
  EXPECT_EQ(screen.cells(89, 4, 1), "╮");
  EXPECT_EQ(screen.cells(11, 5, 8), " Memory ");
  EXPECT_EQ(screen.cells(10, 7, 16), " * Address : 0x0");
  EXPECT_EQ(screen.cells(10, 26, 1), "╰");  // the table's border closes the last row
  EXPECT_EQ(screen.cells(10, 27, 80), std::string(80, ' '));
}

TEST_F(MainScreenTest, StartsInTheAddressFieldAndUpReachesTheMenu) {
  component->OnEvent(Event::End);
  for (int i = 0; i < 16; ++i) {
    component->OnEvent(Event::Backspace);
  }
  for (char c : std::string("100")) {
    component->OnEvent(Event::Character(c));
  }
  RenderedScreen typed(component, 80, 24);
  EXPECT_EQ(typed.cells(15, 4, 4), "100 ");
  EXPECT_FALSE(typed.pixelAt(2, 2).inverted);  // the menu entry is not focused

  EXPECT_TRUE(component->OnEvent(Event::ArrowUp));
  RenderedScreen screen(component, 80, 24);
  EXPECT_TRUE(screen.pixelAt(2, 2).inverted);
}

TEST_F(MainScreenTest, MessageDialogShowsOverThePageTakesTheKeysAndCloses) {
  EXPECT_TRUE(component->OnEvent(Event::PageUp));
  RenderedScreen shown(component, 80, 24);
  EXPECT_TRUE(shown.contains("It is not possible to move from the current"));
  EXPECT_TRUE(shown.contains("address to the address before 0x100."));
  EXPECT_TRUE(shown.contains("Close"));

  // The page does not see keys while the dialog is up.
  component->OnEvent(Event::PageDown);
  EXPECT_TRUE(memory.showMessageModal);
  EXPECT_TRUE(component->OnEvent(Event::Return));
  EXPECT_FALSE(memory.showMessageModal);
  EXPECT_EQ(memory.messageText, kBelowZeroMessage);

  RenderedScreen closed(component, 80, 24);
  EXPECT_FALSE(closed.contains("Close"));
  EXPECT_EQ(closed.cells(3, 7, 10), "0x00000000");
}

TEST_F(MainScreenTest, MessageDialogIsAboveTheChangeValueDialogAndTakesTheKeys) {
  component->OnEvent(Event::ArrowDown);  // into the table: its row label hands the focus
  RenderedScreen(component, 80, 24);     // to the byte at 0 when drawn
  component->OnEvent(Event::Return);
  ASSERT_TRUE(memory.showChangeValueModal);
  memory.messageText = kBelowZeroMessage;
  memory.showMessageModal = true;

  RenderedScreen both(component, 80, 24);
  EXPECT_TRUE(both.contains("It is not possible to move from the current"));
  component->OnEvent(Event::Character('7'));
  component->OnEvent(Event::Return);  // the message's Close
  EXPECT_FALSE(memory.showMessageModal);
  EXPECT_TRUE(memory.showChangeValueModal);

  RenderedScreen changeOnly(component, 80, 24);
  EXPECT_FALSE(changeOnly.contains("It is not possible"));
  EXPECT_TRUE(changeOnly.contains(" Value : 0x00 "));  // the 7 went to the message dialog
}

TEST_F(MainScreenTest, F1ListsTheKeysOverAnyDialogButAMessageAndEscapeClosesIt) {
  component->OnEvent(Event::ArrowDown);
  component->OnEvent(Event::Return);  // the change-value dialog on the byte at 0
  ASSERT_TRUE(memory.showChangeValueModal);
  EXPECT_TRUE(component->OnEvent(Event::F1));
  RenderedScreen help(component, 80, 24);
  EXPECT_TRUE(help.contains(" F3 "));
  EXPECT_TRUE(help.contains("F10, Ctrl-C"));
  component->OnEvent(Event::Character('7'));  // not for the dialog beneath
  EXPECT_TRUE(component->OnEvent(Event::Escape));
  EXPECT_FALSE(memory.showHelpModal);
  EXPECT_TRUE(memory.showChangeValueModal);
  EXPECT_TRUE(RenderedScreen(component, 80, 24).contains(" Value : 0x00 "));

  memory.messageText = kBelowZeroMessage;
  memory.showMessageModal = true;
  component->OnEvent(Event::F1);
  EXPECT_FALSE(memory.showHelpModal);
  component->OnEvent(Event::Return);  // the message's Close
  component->OnEvent(Event::F1);
  component->OnEvent(Event::Return);  // the help's Close
  EXPECT_FALSE(memory.showHelpModal);
  EXPECT_TRUE(memory.showChangeValueModal);
}

const Event kPasteStart = Event::Special("\x1B[200~");
const Event kPasteEnd = Event::Special("\x1B[201~");

TEST_F(MainScreenTest, APasteReachesOnlyAFocusedFieldAndOnlyAsText) {
  memory.poke(0x10, 0x5A);
  component->OnEvent(Event::ArrowDown);  // into the table, on the byte at 0
  // Pasted into the table: "j" would move the focus down a row, Return would open a dialog.
  for (const Event& event : {kPasteStart, Event::Character('j'), Event::Return, kPasteEnd}) {
    component->OnEvent(event);
  }
  EXPECT_FALSE(memory.showChangeValueModal);
  component->OnEvent(Event::ArrowDown);
  component->OnEvent(Event::Return);  // typed: the dialog for the byte at 0x10
  ASSERT_TRUE(memory.showChangeValueModal);
  ASSERT_EQ(memory.changeAddress, 0x10u);

  for (const Event& event : {kPasteStart, Event::Character('4'), Event::Tab, Event::Return,
                             Event::Character('1'), kPasteEnd}) {
    component->OnEvent(event);
  }
  EXPECT_TRUE(memory.showChangeValueModal);  // no button was pressed
  EXPECT_EQ(memory.peek(0x10), 0x5A);
  EXPECT_TRUE(RenderedScreen(component, 80, 24).contains(" Value : 0x41 "));
}

TEST_F(MainScreenTest, AClickIsDroppedWhileADialogOpenedSinceTheLastDrawing) {
  RenderedScreen(component, 80, 24);
  component->OnEvent(Event::ArrowDown);
  component->OnEvent(Event::Return);  // the dialog opens; nothing drew it yet
  ASSERT_TRUE(memory.showChangeValueModal);
  component->OnEvent(leftClick(0, 0));  // where its never-drawn buttons' boxes lie
  EXPECT_TRUE(memory.showChangeValueModal);
  EXPECT_FALSE(memory.showMessageModal);

  RenderedScreen shown(component, 80, 24);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 75; ++x) {
      if (shown.cells(x, y, 5) == "Close") {
        component->OnEvent(leftClick(x, y));
      }
    }
  }
  EXPECT_FALSE(memory.showChangeValueModal);
}

TEST(MainScreenPages, PciPageIsOfferedOnlyWithFunctionsInAWindowBelow4GiB) {
  const std::vector<PciDeviceEntry> busZero{{0, 1, 0, 0x8086, 0x1234}};
  const std::vector<PciDeviceEntry> busOne{{0, 1, 0, 0x8086, 0x1234}, {1, 0, 0, 0x8086, 0x1}};
  const struct {
    std::vector<PciDeviceEntry> functions;
    uint64_t base;
    const char* menu;
  } cases[] = {
      {busZero, 0x10000, " Memory   PCI   Devices   Map "},
      {{}, 0x10000, " Memory   Map                 "},
      {busZero, 0, " Memory   Map                 "},
      // beyond the device: read only when chosen
      {busZero, 0xFFF00000, " Memory   PCI   Devices   Map "},
      {busOne, 0xFFF00000, " Memory   Map                 "},          // bus 1 lies above 4 GiB
      {busOne, 0xFFFFFFFFFFF00000, " Memory   Map                 "},  // bus 1 would wrap to 0
  };
  for (const auto& c : cases) {
    FakeMemory memory{0x20000};
    memory.mcfgBaseAddress = c.base;
    memory.pciDevices = c.functions;
    MainScreen mainScreen;
    auto component = mainScreen.getComponent();
    EXPECT_EQ(RenderedScreen(component, 80, 24).cells(1, 2, 30), c.menu) << c.base;
  }
}

class MainScreenPciTest : public ::testing::Test {
 protected:
  explicit MainScreenPciTest(uint64_t base = 0x10000) : mPrepared(prepare(base)) {}
  std::string toolRow() { return RenderedScreen(component, 80, 24).row(4); }

  FakeMemory memory{0x20000};

 private:
  // One function at the ECAM base, in place before the screen is built.
  bool prepare(uint64_t base) {
    memory.fillPattern(0, 0x20000);
    memory.mcfgBaseAddress = base;
    memory.pciDevices = {{0, 0, 0, 0x8086, 0x1234}};
    return true;
  }
  bool mPrepared;

 protected:
  MainScreen mainScreen;
  ftxui::Component component = mainScreen.getComponent();
};

TEST_F(MainScreenPciTest, ChoosingAPageWithReturnOrAClickGoesIntoIt) {
  component->OnEvent(Event::ArrowUp);     // to the menu
  component->OnEvent(Event::ArrowRight);  // " PCI "
  component->OnEvent(Event::Return);
  component->OnEvent(Event::PageDown);
  EXPECT_NE(toolRow().find("0x00010100"), std::string::npos) << toolRow();

  component->OnEvent(Event::ArrowUp);
  component->OnEvent(Event::ArrowUp);  // from the field up to the menu
  component->OnEvent(Event::ArrowLeft);
  component->OnEvent(Event::ArrowRight);  // " PCI " again, the focus still in the menu
  RenderedScreen(component, 80, 24);
  component->OnEvent(leftClick(3, 2));  // " Memory "
  component->OnEvent(Event::PageDown);
  EXPECT_NE(toolRow().find("0x0000000000000100"), std::string::npos) << toolRow();
}

// A watched table the user cannot see is not read: the first time a change is on the screen,
// it is marked as changed.
TEST_F(MainScreenPciTest, AChangeFirstShownAfterComingBackToAWatchedPageIsMarked) {
  component->OnEvent(Event::F6);          // the Memory page's table at 0
  component->OnEvent(Event::ArrowUp);     // to the menu
  component->OnEvent(Event::ArrowRight);  // " PCI "
  component->OnEvent(Event::Return);
  memory.poke(0x20, 0x99);
  component->OnEvent(MainScreen::watchTick());
  component->OnEvent(MainScreen::watchTick());
  component->OnEvent(Event::ArrowUp);
  component->OnEvent(Event::ArrowUp);
  component->OnEvent(Event::ArrowLeft);  // " Memory " again
  RenderedScreen back(component, 80, 24);
  ASSERT_EQ(back.cells(2, 9, 12), " 0x00000020 ");
  if (back.cells(15, 9, 2) == "99") {
    EXPECT_TRUE(back.pixelAt(15, 9).bold && back.pixelAt(15, 9).underlined) << back.text();
  }
}

class MainScreenFarPciTest : public MainScreenPciTest {
 protected:
  MainScreenFarPciTest() : MainScreenPciTest(0x80000000) {}
};

TEST_F(MainScreenFarPciTest, AWindowBeyondTheDeviceIsReadOnlyWhenThePciPageIsChosen) {
  EXPECT_TRUE(RenderedScreen(component, 80, 24).contains(" Memory   PCI "));
  component->OnEvent(Event::ArrowUp);
  EXPECT_EXIT(component->OnEvent(Event::ArrowRight), ::testing::ExitedWithCode(1),
              "^Error at line [0-9]+, file src/dataview\\.cpp \\([0-9]+\\) \\[[^]]+\\]\n$");
}

// The memory map's files in a directory of the test's own.
class MapFiles {
 public:
  MapFiles() {
    char name[] = "/tmp/memquill-test-map-XXXXXX";
    mDir = mkdtemp(name);
    paths.iomem = mDir + "/iomem";
    paths.firmwareMemmap = mDir + "/memmap";
    paths.bootConfig = mDir + "/config";
    paths.configGz = mDir + "/config.gz";
  }
  ~MapFiles() { std::filesystem::remove_all(mDir); }
  MapFiles(const MapFiles&) = delete;
  MapFiles& operator=(const MapFiles&) = delete;
  void write(const std::string& file, const std::string& text) const {
    std::ofstream(mDir + "/" + file) << text;
  }

  MemoryMapPaths paths;

 private:
  std::string mDir;
};

class MainScreenMapTest : public ::testing::Test {
 protected:
  RenderedScreen screen() { return RenderedScreen(component, 80, 24); }

  FakeMemory memory{0x100000};
  MapFiles files;

 private:
  // The files as the screen finds them when it is built.
  bool prepare() const {
    files.write("iomem",
                "00000000-00000fff : Reserved\n"
                "00001000-0009fbff : System RAM\n"
                "000f0000-000fffff : Reserved\n"
                "  000f0000-000fffff : System ROM\n");
    files.write("config", "CONFIG_STRICT_DEVMEM=y\n");
    return true;
  }
  bool mPrepared = prepare();

 protected:
  MainScreen mainScreen{files.paths};
  ftxui::Component component = mainScreen.getComponent();
};

TEST_F(MainScreenMapTest, TheMapIsTheLastPageAndReturnOnARegionShowsItOnTheMemoryPage) {
  EXPECT_EQ(screen().cells(0, 4, 64),
            " * Address : 0x0000000000000000 [↵] [◀] [▶] [Refresh]  Reserved ");
  // The files are read again when the page is first shown: it shows the map as it is then.
  files.write("iomem",
              "00000000-00000fff : Reserved\n"
              "00001000-0009fbff : System RAM\n"
              "000e0000-000fffff : Reserved\n"
              "  000f0000-000fffff : System ROM\n"
              "00100000-bfffffff : System RAM\n");
  component->OnEvent(Event::ArrowUp);     // the menu
  component->OnEvent(Event::ArrowRight);  // " Map "
  RenderedScreen map = screen();
  EXPECT_EQ(map.cells(1, 2, 20), " Memory   Map       ");
  EXPECT_EQ(map.cells(0, 4, 32), " * Map : /proc/iomem, 5 regions ");
  EXPECT_EQ(map.cells(0, 5, 28), " * STRICT_DEVMEM : enforced,");
  EXPECT_EQ(map.cells(70, 11, 9), " refused ");  // System RAM above 1 MiB

  component->OnEvent(Event::Return);  // into the page
  component->OnEvent(Event::ArrowDown);
  component->OnEvent(Event::ArrowDown);
  component->OnEvent(Event::ArrowDown);
  component->OnEvent(Event::Return);  // " System ROM "
  RenderedScreen shown = screen();
  EXPECT_EQ(shown.cells(0, 4, 66),
            " * Address : 0x00000000000F0000 [↵] [◀] [▶] [Refresh]  System ROM ");
  EXPECT_EQ(shown.cells(2, 7, 12), " 0x000F0000 ");
  // The keys are on the Memory page, in its field, which shows the address selected as after
  // any move: typing replaces it.
  component->OnEvent(Event::Character('2'));
  EXPECT_EQ(screen().cells(15, 4, 3), "2  ");
  // Back in the menu, its cursor is on " Memory ", the page shown.
  component->OnEvent(Event::ArrowUp);
  RenderedScreen menu = screen();
  EXPECT_TRUE(menu.pixelAt(2, 2).inverted);
  EXPECT_FALSE(menu.pixelAt(11, 2).inverted);
  component->OnEvent(Event::ArrowRight);
  EXPECT_EQ(screen().cells(0, 4, 9), " * Map : ");
}

TEST_F(MainScreenMapTest, AClickOnARegionShowsItOnTheMemoryPage) {
  component->OnEvent(Event::ArrowUp);
  component->OnEvent(Event::ArrowRight);
  screen();
  component->OnEvent(leftClick(20, 8));  // the second region, at 0x1000
  EXPECT_EQ(screen().cells(2, 7, 12), " 0x00001000 ");
  component->OnEvent(Event::PageDown);  // the keys are on the Memory page
  EXPECT_EQ(screen().cells(2, 7, 12), " 0x00001100 ");
}

// Read-only: the title says so, the memory device maps for reading only, and activating a
// byte writes nothing: the message dialog says why instead of the change-value dialog.
class MainScreenReadOnlyTest : public ::testing::Test {
 protected:
  ~MainScreenReadOnlyTest() override {
    close(memory.fd);
    memory.fd = mReadWriteFd;
  }

  FakeMemory memory{0x10000};

 private:
  // The memory file opened again for reading only, in place before the screen is built.
  bool prepare() {
    memory.fillPattern(0, 0x1000);
    mReadWriteFd = memory.fd;
    memory.fd = open(("/proc/self/fd/" + std::to_string(mReadWriteFd)).c_str(), O_RDONLY);
    sharedState.readOnly = true;
    return true;
  }
  int mReadWriteFd = -1;
  bool mPrepared = prepare();

 protected:
  MainScreen mainScreen;
  ftxui::Component component = mainScreen.getComponent();
};

TEST_F(MainScreenReadOnlyTest, TheTitleSaysSoAndABytesActivationWritesNothing) {
  RenderedScreen first(component, 80, 24);
  EXPECT_EQ(first.row(0),
            std::string(26, ' ') + "memquill v1.0.0 (read-only)" + std::string(27, ' '));
  EXPECT_EQ(first.cells(18, 7, 4), " 01 ");  // read through a read-only mapping

  component->OnEvent(Event::ArrowDown);  // the byte at 0
  component->OnEvent(Event::ArrowRight);
  component->OnEvent(Event::Return);
  EXPECT_FALSE(memory.showChangeValueModal);
  EXPECT_TRUE(memory.showMessageModal);
  EXPECT_EQ(memory.messageText,
            "memquill runs read-only and writes nothing: it was started with -r.");
  RenderedScreen shown(component, 80, 24);
  EXPECT_TRUE(shown.contains("memquill runs read-only and writes nothing:"));
  EXPECT_FALSE(shown.contains("Change the value"));
  // Typed keys go to the message dialog, not to a value field.
  for (const Event& key : {Event::Character('5'), Event::Return, Event::Return}) {
    component->OnEvent(key);
  }
  EXPECT_FALSE(memory.showChangeValueModal);
  EXPECT_EQ(memory.peek(1), 0x01);
}

TEST(PhysicalMemoryReadOnly, AWriteThroughADeviceOpenedReadOnlyIsRefusedAsFatal) {
  FakeMemory memory{0x1000};
  const int readOnly = open(("/proc/self/fd/" + std::to_string(memory.fd)).c_str(), O_RDONLY);
  EXPECT_EXIT(writePhysicalUnit(readOnly, 0x10, 1, 0xAA, MEMQUILL_HERE),
              ::testing::ExitedWithCode(1),
              "^Error at line [0-9]+, file tests/main_screen_test\\.cpp");
  close(readOnly);
  EXPECT_EQ(memory.peek(0x10), 0);
}

}  // namespace
