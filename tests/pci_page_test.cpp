/*
 * Drives the PCI page and its device-selection dialog with key events over a file standing in for
 * memory, then checks rendered cells and the values behind sharedState. Members are built in
 * declaration order, so PciMemory has pointed sharedState at its own fields before the page and
 * the dialog are created, and both components share that state. Helpers type into the address
 * field, press Move and walk the dialog; select() keeps the list position in dialogEntry because
 * the reopened list starts on the last choice. Tests cover address parsing, the 4 GiB limit,
 * selection, the summary's header read and getPciConfigSpace failures.
 */
#include <gtest/gtest.h>

#include <string>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>

#include "pci.hpp"
#include "pci_device_select_modal.hpp"
#include "support/fake_memory.hpp"
#include "support/screen_text.hpp"
#include "utils/get_pci_config_space.hpp"

using ftxui::Event;

namespace {

// PciMemory sets mcfgBaseAddress to this and the page is built with it; a function's space lies at
// base + (bus << 20 | device << 15 | function << 12), so 01:00:0 is at 0x40000 + 0x100000 =
// 0x140000.
constexpr uint64_t kEcamBase = 0x40000;

// Four functions: 00:00:0 at the base, 00:01:0 0x8000 above it, 00:00:1 0x1000 above it and
// 01:00:0 0x100000 above it, with the memory pattern as their configuration space.
struct PciMemory : FakeMemory {
  PciMemory() : FakeMemory(0x100000000) {  // sparse: 4 GiB, the top of what the page shows
    // Two MiB of pattern from 0 cover all four 4 KiB spaces; the highest, 01:00:0, ends at
    // 0x141000.
    fillPattern(0, 0x200000);
    mcfgBaseAddress = kEcamBase;
    // Each entry is bus, device, function, vendor ID, device ID, as the dialog's "00:01:0 -
    // 0x1AF4:0x1041" shows; the list order gives the index that select() and selectedPciDevice
    // use.
    pciDevices = {{0, 0, 0, 0x8086, 0x1234},
                  {0, 1, 0, 0x1AF4, 0x1041},
                  {0, 0, 1, 0x0001, 0x0010},
                  {1, 0, 0, 0xABCD, 0x00FF}};
  }
};

class PciPageTest : public ::testing::Test {
 protected:
  RenderedScreen page() { return RenderedScreen(pageComponent, 80, 20); }
  std::string firstLabel() { return page().cells(2, 3, 12); }
  std::string field() {
    // The field's digits start at column 47 of the top row, just after the header's "0x"; nine
    // cells hold eight characters and one more, and cutting at the first space trims shorter text
    // such as "2000".
    const std::string shown = page().cells(47, 0, 9);
    return shown.substr(0, shown.find(' '));
  }

  void typeIntoField(const std::string& text) {
    // After F2, End puts the cursor at the end of the field; twelve Backspaces clear more than the
    // eight characters the field keeps.
    pageComponent->OnEvent(Event::F2);
    pageComponent->OnEvent(Event::End);
    for (int i = 0; i < 12; ++i) {
      pageComponent->OnEvent(Event::Backspace);
    }
    for (char c : text) {
      pageComponent->OnEvent(Event::Character(c));
    }
  }
  void pressMove() {
    pageComponent->OnEvent(Event::Tab);
    pageComponent->OnEvent(Event::Return);
  }
  // Opens the selection with the device button, picks entry `index` and presses `button`.
  void select(int index, const char* button) {
    pageComponent->OnEvent(Event::F2);
    pageComponent->OnEvent(Event::TabReverse);  // "Summary"
    pageComponent->OnEvent(Event::TabReverse);  // the device button
    pageComponent->OnEvent(Event::Return);
    ASSERT_TRUE(memory.showPciDeviceSelectModal);
    RenderedScreen(selectComponent, 60, 20);
    selectComponent->OnEvent(Event::Return);  // open the list
    RenderedScreen(selectComponent, 60, 20);
    // The open list starts on the entry chosen last time.
    for (; dialogEntry < index; ++dialogEntry) {
      selectComponent->OnEvent(Event::ArrowDown);
    }
    for (; dialogEntry > index; --dialogEntry) {
      selectComponent->OnEvent(Event::ArrowUp);
    }
    selectComponent->OnEvent(Event::Return);  // choose and close the list
    selectComponent->OnEvent(Event::Tab);     // " Submit "
    // The Tab lands on " Submit "; one ArrowRight moves to " Close ".
    if (std::string(button) == " Close ") {
      selectComponent->OnEvent(Event::ArrowRight);
    }
    selectComponent->OnEvent(Event::Return);
  }

  // The entry the dialog's list opens on: 0 at first, and select() leaves it at the index it
  // chose, whichever button closed the dialog.
  int dialogEntry = 0;
  PciMemory memory;
  PCI pci{kEcamBase};
  ftxui::Component pageComponent = pci.getComponent();
  PciDeviceSelectModal selectModal;
  ftxui::Component selectComponent = selectModal.getComponent();
};

TEST_F(PciPageTest, StartsOnTheFirstFunctionWithItsAddressAndTable) {
  EXPECT_EQ(page().cells(0, 0, 77),
            " * Device :  00:00:0   [Summary] | Address : 0x00040000 [↵] [◀] [▶] [Refresh]");
  EXPECT_EQ(firstLabel(), " 0x00040000 ");
  EXPECT_EQ(*sharedState.pciDeviceText, "00:00:0");
  EXPECT_EQ(*sharedState.selectedPciDevice, 0);
}

TEST_F(PciPageTest, MoveTakesTheTypedAddressInEightDigitsOrRefusesIt) {
  const struct {
    const char* typed;
    const char* field;
    const char* label;
    bool refused;
  } cases[] = {
      {"1000", "00001000", " 0x00001000 ", false}, {"0x1f", "0000001F", " 0x0000001F ", false},
      {"2000 ", "2000", " 0x0000001F ", true},     {"1G", "1G", " 0x0000001F ", true},
      {"G1", "G1", " 0x0000001F ", true},          {"-1", "-1", " 0x0000001F ", true},
  };
  // Case order matters: each refused case keeps its typed text in the field and expects the label
  // " 0x0000001F " that the second case moved to. Accepted text is hex digits with an optional 0x,
  // padded to eight upper-case digits.
  for (const auto& c : cases) {
    memory.showMessageModal = false;
    typeIntoField(c.typed);
    pressMove();
    EXPECT_EQ(field(), c.field) << c.typed;
    EXPECT_EQ(firstLabel(), c.label) << c.typed;
    EXPECT_EQ(memory.showMessageModal, c.refused) << c.typed;
  }
  EXPECT_EQ(
      memory.messageText,
      "The address you are trying to move to is not a Hex value. Please enter a valid value.");
}

TEST_F(PciPageTest, PagingRefreshAndTheFieldsEightCharacterCut) {
  // At 0x100, one PageUp of 0x100 bytes reaches 0, and from 0 a second one has nowhere to go.
  typeIntoField("100");
  pressMove();
  EXPECT_TRUE(pageComponent->OnEvent(Event::PageUp));
  EXPECT_EQ(firstLabel(), " 0x00000000 ");
  EXPECT_TRUE(pageComponent->OnEvent(Event::PageUp));  // consumed, also when refused
  EXPECT_TRUE(memory.showMessageModal);
  EXPECT_EQ(memory.messageText,
            "It is not possible to move from the current address to the address before 0x100.");
  EXPECT_EQ(firstLabel(), " 0x00000000 ");

  typeIntoField("123456789");
  EXPECT_EQ(field(), "12345678");
  EXPECT_EQ(*sharedState.pciAddressText, "12345678");
  // F5 reads the table again and puts the field back to the shown address, 0, dropping the typed
  // text that was never moved to; PageDown then steps from 0 to 0x100.
  EXPECT_TRUE(pageComponent->OnEvent(Event::F5));
  EXPECT_EQ(field(), "00000000");
  EXPECT_TRUE(pageComponent->OnEvent(Event::PageDown));
  EXPECT_EQ(field(), "00000100");
}

TEST_F(PciPageTest, NeverStartsTheTableWhereItsEightDigitFieldCannotFollow) {
  constexpr const char* kAbove4GiB =
      "The PCI page shows addresses below 4 GiB. Use the Memory page for the rest.";
  const struct {
    const char* typed;
    int widthKeys;  // F3 presses before the move: 0 bytes, 1 16-bit, 2 32-bit
    bool pageDown;
    const char* label;
    const char* message;
  } cases[] = {
      {"FFFFFF00", 0, false, " 0xFFFFFF00 ", ""},
      {"FFFFFF00", 0, true, " 0xFFFFFF00 ", kAbove4GiB},
      {"FFFFFE00", 0, true, " 0xFFFFFF00 ", ""},
      {"FFFFFE01", 0, true, " 0xFFFFFE01 ", kAbove4GiB},
      {"FFFFFF01", 0, false, " 0xFFFFFE01 ", kAbove4GiB},
      {"FFFFFFFF", 0, false, " 0xFFFFFE01 ", kAbove4GiB},
      {"FFFFFF03", 2, false, " 0xFFFFFF00 ", ""},  // rounded down to its 32-bit unit
      {"FFFFFF04", 2, false, " 0xFFFFFF00 ", kAbove4GiB},
  };
  // The table is 0x100 bytes, so it can start at most at 0xFFFFFF00: 0xFFFFFE01 is taken but its
  // PageDown to 0xFFFFFF01 is refused, and a refused case keeps the label of the case before it.
  // At 32-bit width 0xFFFFFF03 is rounded down to 0xFFFFFF00, while 0xFFFFFF04 stays over the
  // limit.
  for (const auto& c : cases) {
    memory.showMessageModal = false;
    memory.messageText.clear();
    for (int i = 0; i < c.widthKeys; ++i) {
      pageComponent->OnEvent(Event::F3);
    }
    typeIntoField(c.typed);
    pressMove();
    if (c.pageDown) {
      EXPECT_TRUE(pageComponent->OnEvent(Event::PageDown));
    }
    EXPECT_EQ(firstLabel(), c.label) << c.typed;
    EXPECT_EQ(memory.messageText, c.message) << c.typed;
    // F3 after the 32-bit width comes back to bytes for the next case.
    for (int i = c.widthKeys; i != 0 && i < 3; ++i) {
      pageComponent->OnEvent(Event::F3);
    }
  }
}

TEST_F(PciPageTest, ASelectionAbove4GiBIsRefusedAndChangesNothing) {
  // Bus 1 is 0x100000 above the base: 0xFFF00000 + 0x100000 = 0x100000000.
  memory.mcfgBaseAddress = 0xFFF00000;  // bus 1 lies at 4 GiB
  select(3, " Submit ");
  EXPECT_EQ(memory.messageText,
            "The PCI page shows addresses below 4 GiB. Use the Memory page for the rest.");
  EXPECT_EQ(*sharedState.selectedPciDevice, 0);
  EXPECT_EQ(*sharedState.pciDeviceText, "00:00:0");
  EXPECT_EQ(firstLabel(), " 0x00040000 ");
  EXPECT_EQ(field(), "00040000");
}

TEST_F(PciPageTest, SubmitSelectsTheFunctionAndMovesTheTableToItsConfigurationSpace) {
  select(2, " Submit ");
  EXPECT_FALSE(memory.showPciDeviceSelectModal);
  EXPECT_EQ(*sharedState.selectedPciDevice, 2);
  EXPECT_EQ(page().cells(0, 0, 56), " * Device :  00:00:1   [Summary] | Address : 0x00041000 ");
  EXPECT_EQ(firstLabel(), " 0x00041000 ");

  select(3, " Submit ");
  EXPECT_EQ(firstLabel(), " 0x00140000 ");
  EXPECT_EQ(*sharedState.pciDeviceText, "01:00:0");

  // " Close " keeps the selection; the table is read again where it is.
  typeIntoField("2000");
  pressMove();
  // The list is moved to entry 1 before Close, so index 3 still being selected shows that the
  // choice was dropped.
  select(1, " Close ");
  EXPECT_EQ(*sharedState.selectedPciDevice, 3);
  EXPECT_EQ(*sharedState.pciDeviceText, "01:00:0");
  EXPECT_EQ(firstLabel(), " 0x00002000 ");
}

TEST_F(PciPageTest, SelectionListsEveryFunctionZeroPadded) {
  pageComponent->OnEvent(Event::Return);  // the device button has the focus at first
  selectComponent->OnEvent(Event::Return);
  const RenderedScreen shown(selectComponent, 60, 24);
  for (const char* entry : {"00:00:0 - 0x8086:0x1234", "00:01:0 - 0x1AF4:0x1041",
                            "00:00:1 - 0x0001:0x0010", "01:00:0 - 0xABCD:0x00FF"}) {
    EXPECT_TRUE(shown.contains(entry)) << entry << "\n" << shown.text();
  }
}

TEST_F(PciPageTest, SummaryReadsTheSelectedFunctionsHeaderEachTime) {
  pageComponent->OnEvent(Event::ArrowRight);  // "Summary"
  EXPECT_TRUE(pageComponent->OnEvent(Event::Return));
  EXPECT_TRUE(memory.showPciDeviceSummaryModal);
  // A reference, so the checks below see the array as each later read leaves it.
  const auto& header = *sharedState.pciConfigHeader;
  EXPECT_EQ(header[0], FakeMemory::patternByte(kEcamBase));
  EXPECT_EQ(header[63], FakeMemory::patternByte(kEcamBase + 63));

  // The first byte of 01:00:0's space; reading 0x77 back shows that the header read follows
  // selectedPciDevice.
  memory.poke(kEcamBase + 0x100000, 0x77);
  select(3, " Submit ");
  getPciConfigSpace(*sharedState.pciConfigHeader);
  EXPECT_EQ(header[0], 0x77);
  EXPECT_EQ(header[1], FakeMemory::patternByte(kEcamBase + 0x100001));
}

TEST_F(PciPageTest, HeaderOfAWindowNearAPageEndIsReadFromBothPages) {
  // The 64 header bytes then run from 0x40FE0 to 0x4101F, across the 4 KiB boundary at 0x41000.
  memory.mcfgBaseAddress = kEcamBase + 0xFE0;
  getPciConfigSpace(*sharedState.pciConfigHeader);
  for (size_t i = 0; i < 64; ++i) {
    EXPECT_EQ((*sharedState.pciConfigHeader)[i], FakeMemory::patternByte(kEcamBase + 0xFE0 + i));
  }
}

TEST_F(PciPageTest, HeaderReadOutsideTheListThrowsAndARefusedMappingIsFatal) {
  *sharedState.selectedPciDevice = 4;
  EXPECT_THROW(getPciConfigSpace(*sharedState.pciConfigHeader), std::out_of_range);

  *sharedState.selectedPciDevice = 0;
  // With this base the mapping is refused and the process ends with code 1 and one "Error at line"
  // message; EXPECT_EXIT runs it in a child process, so the test process goes on.
  memory.mcfgBaseAddress = 0x8000000000000000;
  EXPECT_EXIT(getPciConfigSpace(*sharedState.pciConfigHeader), ::testing::ExitedWithCode(1),
              "^Error at line [0-9]+, file src/utils/get_pci_config_space\\.cpp \\([0-9]+\\) "
              "\\[[^]]+\\]\n$");
}

}  // namespace
