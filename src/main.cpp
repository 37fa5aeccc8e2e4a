#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>
#include <ftxui/component/screen_interactive.hpp>
#include <ftxui/screen/terminal.hpp>

#include "main_screen.hpp"
#include "shared_state.hpp"
#include "utils/event_hooks.hpp"
#include "utils/frame_guard.hpp"
#include "utils/glyphs.hpp"
#include "utils/pci_discovery.hpp"
#include "utils/report_error.hpp"
#include "utils/terminal_type.hpp"
#include "utils/ticker.hpp"

namespace {

bool fileExists(const std::string& path) {
  std::ifstream file(path);
  return file.good();
}

void printVersion() {
  std::cout << std::endl;
  std::cout << "memquill " << sharedState.versionString << std::endl;
  std::cout << "Written by the memquill developers." << std::endl;
  std::cout << "Home page: https://memquill.org" << std::endl;
  std::cout << std::endl;
}

// As curses programs do: the locale says which characters the terminal shows.
bool localeIsUtf8() {
  // A locale that cannot be set leaves "C", whose character set is ASCII.
  if (std::setlocale(LC_ALL, "") == nullptr) {
    return false;
  }
  return std::string(nl_langinfo(CODESET)) == "UTF-8";
}

// Refuses, as curses programs do, a terminal whose cursor cannot be moved to any cell.
bool terminalUsable() {
  const char* term = std::getenv("TERM");
  if (canAddressCursor(term)) {
    return true;
  }
  std::cerr << "[ERROR] memquill needs a terminal that can address the cursor; "
            << (term == nullptr || *term == '\0' ? std::string("TERM is not set.")
                                                 : "TERM=" + std::string(term) + " cannot.")
            << std::endl;
  return false;
}

// Shows the main screen until the terminal library ends the loop (Ctrl-C) or F10 is pressed.
// Frames send only the cells that changed; Ctrl-L draws them all again, as in curses
// programs, for a screen something else has written over (a console message). In a terminal
// smaller than the frame only F10, Ctrl-C and Ctrl-L act.
void runMainScreen() {
  MainScreen mainScreen;
  auto screen = ftxui::ScreenInteractive::Fullscreen();
  Ticker ticker(std::chrono::seconds(1), [&screen] { screen.PostEvent(MainScreen::watchTick()); });
  auto watched =
      withAfterEvent(mainScreen.getComponent(),
                     [&mainScreen, &ticker](const ftxui::Event& /*event*/, bool /*handled*/) {
                       ticker.setWanted(mainScreen.watching());
                     });
  ftxui::Component shown = ftxui::Make<FrameGuard>(
      watched, ftxui::Dimensions{MainScreen::kWidth, MainScreen::kHeight}, ftxui::Terminal::Size);
  if (glyphs::asciiOnly()) {
    shown |= ftxui::ElementDecorator(glyphs::asciiCells);
  }
  auto root = ftxui::CatchEvent(shown, [&screen](const ftxui::Event& event) {
    if (event == ftxui::Event::CtrlL) {
      screen.RequestFullRepaint();
      return true;
    }
    if (event != ftxui::Event::F10) {
      return false;
    }
    screen.Exit();
    return true;
  });
  screen.Loop(root);
}

}  // namespace

// sharedState points into this frame, which outlives every user of it.
// NOLINTBEGIN(clang-analyzer-core.StackAddressEscape)
int main(int argc, char** argv) {
  glyphs::setAsciiOnly(!localeIsUtf8());
  const int option = getopt(argc, argv, "vr");
  if (option == 'v') {
    printVersion();
    return 0;
  }
  if (option != -1 && option != 'r') {
    return 1;
  }
  sharedState.readOnly = option == 'r';

  if (getuid() != 0) {
    std::cerr << "[ERROR] memquill must be run with root privileges." << std::endl;
    return 1;
  }

  bool showChangeValueModal = false;
  uint64_t changeAddress = 0;
  unsigned changeWidth = 1;
  uint64_t changeShownValue = 0;
  bool showPciDeviceSelectModal = false;
  bool showPciDeviceSummaryModal = false;
  std::vector<PciDeviceEntry> pciDevices;
  sharedState.showChangeValueModal = &showChangeValueModal;
  sharedState.changeAddress = &changeAddress;
  sharedState.changeWidth = &changeWidth;
  sharedState.changeShownValue = &changeShownValue;
  sharedState.showPciDeviceSelectModal = &showPciDeviceSelectModal;
  sharedState.showPciDeviceSummaryModal = &showPciDeviceSummaryModal;
  sharedState.pciDevices = &pciDevices;

  getPciDeviceList(pciDevices);

  bool showHelpModal = false;
  bool showWriteLogModal = false;
  std::vector<WriteRecord> writeLog;
  sharedState.showWriteLogModal = &showWriteLogModal;
  sharedState.writeLog = &writeLog;
  bool showMessageModal = false;
  std::string messageText;
  sharedState.showHelpModal = &showHelpModal;
  sharedState.showMessageModal = &showMessageModal;
  sharedState.messageText = &messageText;

  if (!fileExists("/dev/mem")) {
    std::cerr << "[ERROR] Either /dev/mem or /dev/kmem doesn't exist." << std::endl;
    std::cerr << "Please check if the kernel was configured with 'device mem'." << std::endl;
    return 1;
  }
  // Read-only, the device cannot be written even by mistake: its pages map for reading only.
  int memFd = open("/dev/mem", (sharedState.readOnly ? O_RDONLY : O_RDWR) | O_SYNC);
  if (memFd < 0) {
    reportErrorAndExit(MEMQUILL_HERE);
  }
  sharedState.memFd = &memFd;

  McfgTable mcfgTable;
  readMcfgTable(mcfgTable);
  // Without a usable table there is no ECAM window to offer.
  uint64_t mcfgBaseAddress = mcfgTableUsable(mcfgTable) ? mcfgTable.allocations[0].baseAddress : 0;
  sharedState.mcfgBaseAddress = &mcfgBaseAddress;

  if (!terminalUsable()) {
    close(memFd);
    return 1;
  }
  runMainScreen();
  close(memFd);
  return 0;
}
// NOLINTEND(clang-analyzer-core.StackAddressEscape)
