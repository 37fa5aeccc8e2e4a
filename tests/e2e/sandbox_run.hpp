#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The real memquill binary run through scripts/sandbox, over a memory image and a PCI tree
// made for the test in a private temporary directory.
class SandboxFixture {
 public:
  SandboxFixture();
  ~SandboxFixture();
  SandboxFixture(const SandboxFixture&) = delete;
  SandboxFixture& operator=(const SandboxFixture&) = delete;

  // The image file standing in for physical memory: byte(a) = a + (a >> 8) below 1 MiB.
  std::string imagePath() const { return mDir + "/memory.img"; }
  uint8_t imageByte(uint64_t address) const;
  void setImageByte(uint64_t address, uint8_t value) const;
  std::string dir() const { return mDir; }

  // An MCFG table whose first window starts at `base`, for --mcfg; its length field says
  // `length` bytes (60: the header and one allocation entry).
  std::string writeMcfg(uint64_t base, uint32_t length = 60) const;
  // A file of the test's own (a memory map for --iomem, a kernel configuration for
  // --kernel-config); its path.
  std::string writeFile(const std::string& name, const std::string& content) const;
  // A function in the PCI tree, its header (or whole configuration space) at its ECAM
  // address in the image.
  void addPciFunction(uint64_t ecamBase, int bus, int device, int function,
                      const std::vector<uint8_t>& header) const;
  // The function's sysfs `resource` file and `driver` link (to a driver of that name).
  void addResourceFile(int bus, int device, int function, const std::string& text) const;
  void addDriverLink(int bus, int device, int function, const std::string& driver) const;
  // A PCI ID database with `text`, for --pci-ids.
  std::string writePciIds(const std::string& text) const;

  // The sandbox command line (for a shell) with the given sandbox options and memquill args.
  std::string command(const std::string& sandboxOptions, const std::string& args) const;

 private:
  std::string functionDir(int bus, int device, int function) const;

  std::string mDir;
};

struct ProcessResult {
  int status;
  std::string out;
  std::string err;
};

// Runs a shell command without a terminal, its streams captured separately.
ProcessResult runCaptured(const std::string& command, const std::string& scratchDir);

// A detached tmux session of its own server running one command in a W x H terminal. After
// the command ends the pane stays, and the terminal settings before and after are kept.
class TmuxSession {
 public:
  TmuxSession(const std::string& command, const std::string& scratchDir, int width = 100,
              int height = 30);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string screen() const;
  // Waits until the screen shows `text`; false after the timeout.
  bool waitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool waitForGone(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  void keys(const std::vector<std::string>& names) const;  // tmux key names: PageDown, F5, C-c
  void type(const std::string& literal) const;
  // Several keys (tmux key names) in one send-keys call: the program reads them together.
  void burst(const std::vector<std::string>& names) const;
  // Raw bytes written to the terminal in one go (send-keys -H), as a paste or a slow line
  // delivering a backlog would.
  void bytes(const std::string& raw) const;
  // `text` pasted as the terminal pastes (tmux paste-buffer -p): bracketed by the paste
  // markers if, and only if, the program has turned bracketed paste on.
  void paste(const std::string& text) const;
  // The SGR mouse report of a left click (press and release) at 0-based column x, row y.
  static std::string click(int x, int y);
  // The SGR mouse reports of a left-button drag: pressed at (x1, y1), moved to and released at
  // (x2, y2).
  static std::string drag(int x1, int y1, int x2, int y2);
  // The screen with its attributes as escape sequences (capture-pane -e).
  std::string screenWithAttributes() const;
  // The cursor's 0-based "x,y" when it shows, or "hidden".
  std::string cursor() const;
  // The screen with its attributes and the cursor, once they have stopped changing.
  std::string settled() const;
  // Presses Ctrl-L and returns settled() once the full repaint it asks for has reached
  // `outputPath` (where captureOutput() collects what the program writes), or a text saying
  // that none came.
  std::string repainted(const std::string& outputPath) const;
  // Appends every byte the program writes to the terminal to `path` from now on.
  void captureOutput(const std::string& path) const;
  // The command's exit status, or -1 if it has not ended within the timeout.
  int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Whether the terminal settings after the command equal those before it.
  bool terminalRestored() const;
  void resize(int width, int height) const;
  // The pane's modes as "alternate=A mouse=M wrap=W" (each 0 or 1); "alternate=0 mouse=0
  // wrap=1" is a terminal left as a shell expects it.
  std::string paneModes() const;
  // The process running `binary` below the pane, or -1.
  int programPid(const std::string& binary) const;
  // The open flags (as /proc/PID/fdinfo gives them) with which the process `pid` holds `path`
  // open, or -1.
  static int openFlags(int pid, const std::string& path);

 private:
  std::string tmux(const std::string& arguments) const;

  std::string mSocket;
  std::string mDir;
};
