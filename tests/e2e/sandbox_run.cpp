/*
 * Builds the scratch world the end-to-end tests run memquill in, and drives the program through a
 * private tmux server. SandboxFixture makes a temporary directory holding a 1 MiB memory image and
 * a sysfs-like PCI tree, writes tables and files into it on request, and deletes it all on
 * destruction. command() turns those paths into the sandbox script's command line. TmuxSession
 * runs that line from a generated run.sh in a detached pane; the script leaves the terminal
 * settings before and after, and the exit status, as files in the same directory. Keys, raw bytes
 * and pastes go in through send-keys, and the pane is read back with capture-pane. Waits poll at
 * 50 ms steps against a deadline.
 */
#include "e2e/sandbox_run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A missing file yields an empty string. waitForExit and terminalRestored treat that as "not
// written yet".
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Wraps in single quotes for sh, turning each quote into '\'' (close, escaped quote, reopen). So
// it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// Collects the command's standard output until EOF. Its exit status is discarded; only a failure
// to start throws.
std::string output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    throw std::runtime_error("cannot run " + command);
  }
  std::array<char, 4096> buffer;
  size_t length = 0;
  while ((length = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    text.append(buffer.data(), length);
  }
  pclose(pipe);
  return text;
}

// 1 MiB, so imageByte addresses from 0 to 0xFFFFF.
constexpr uint64_t kImageSize = 1 << 20;

// What memquill writes before every cell of a full repaint: default style, home, clear.
constexpr const char* kRepaint = "\x1b[0m\x1b[H\x1b[2J";

// Each search resumes one character past the previous match.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace

// mkdtemp replaces the XXXXXX in place, giving each fixture its own directory.
SandboxFixture::SandboxFixture() {
  char name[] = "/tmp/memquill-e2e-XXXXXX";
  if (mkdtemp(name) == nullptr) {
    throw std::runtime_error("cannot make a scratch directory");
  }
  mDir = name;
  std::vector<uint8_t> image(kImageSize);
  for (uint64_t a = 0; a < kImageSize; ++a) {
    // Adding a >> 8 makes each 256-byte block differ from the last. For example, 0x1F80 holds 0x80
    // + 0x1F = 0x9F.
    image[a] = static_cast<uint8_t>(a + (a >> 8));
  }
  std::ofstream(imagePath(), std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  std::filesystem::create_directories(mDir + "/pci");
}

SandboxFixture::~SandboxFixture() { std::filesystem::remove_all(mDir); }

// Rereads the whole image on every call, so it sees writes the program has just made. at() throws
// std::out_of_range past the end.
uint8_t SandboxFixture::imageByte(uint64_t address) const {
  return static_cast<uint8_t>(readFile(imagePath()).at(address));
}

void SandboxFixture::setImageByte(uint64_t address, uint8_t value) const {
  const int fd = open(imagePath().c_str(), O_WRONLY);
  // If open fails, fd is -1, so pwrite fails too and the exception below follows.
  const bool written = pwrite(fd, &value, 1, static_cast<off_t>(address)) == 1;
  close(fd);
  if (!written) {
    throw std::runtime_error("cannot write the image");
  }
}

// A zeroed 60-byte table carrying the "MCFG" signature, the little-endian length at offset 4 and
// the little-endian base at offset 44; every other byte stays zero.
std::string SandboxFixture::writeMcfg(uint64_t base, uint32_t length) const {
  std::string table(60, '\0');
  table.replace(0, 4, "MCFG");
  for (int i = 0; i < 4; ++i) {
    table[4 + i] = static_cast<char>(length >> (8 * i));
  }
  for (int i = 0; i < 8; ++i) {
    table[44 + i] = static_cast<char>(base >> (8 * i));
  }
  const std::string path = mDir + "/MCFG";
  std::ofstream(path, std::ios::binary) << table;
  return path;
}

// Overwrites any earlier file of the same name.
std::string SandboxFixture::writeFile(const std::string& name, const std::string& content) const {
  const std::string path = mDir + "/" + name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string SandboxFixture::functionDir(int bus, int device, int function) const {
  char name[16];
  // Lowercase sysfs-style name, e.g. bus 0, device 0x1f, function 3 gives 0000:00:1f.3.
  // Directories are created as needed, so repeated calls are harmless.
  std::snprintf(name, sizeof name, "0000:%02x:%02x.%x", bus, device, function);
  const std::string dir = mDir + "/pci/" + name;
  std::filesystem::create_directories(dir);
  return dir;
}

void SandboxFixture::addPciFunction(uint64_t ecamBase, int bus, int device, int function,
                                    const std::vector<uint8_t>& header) const {
  const std::string dir = functionDir(bus, device, function);
  char id[16];
  // Vendor and device are the little-endian words at header offsets 0 and 2. Bytes 86 80 give
  // "0x8086\n". The header must therefore hold at least 4 bytes.
  std::snprintf(id, sizeof id, "0x%02x%02x\n", header[1], header[0]);
  std::ofstream(dir + "/vendor") << id;
  std::snprintf(id, sizeof id, "0x%02x%02x\n", header[3], header[2]);
  std::ofstream(dir + "/device") << id;
  // Bus, device and function shift by 20, 15 and 12 bits. Device 2, function 3 on base 0x80000
  // gives 0x80000 + 0x10000 + 0x3000 = 0x93000.
  const uint64_t address =
      ecamBase + (uint64_t(bus) << 20) + (uint64_t(device) << 15) + (uint64_t(function) << 12);
  const int fd = open(imagePath().c_str(), O_WRONLY);
  const bool written = pwrite(fd, header.data(), header.size(), static_cast<off_t>(address)) ==
                       static_cast<ssize_t>(header.size());
  close(fd);
  if (!written) {
    throw std::runtime_error("cannot write the image");
  }
}

void SandboxFixture::addResourceFile(int bus, int device, int function,
                                     const std::string& text) const {
  std::ofstream(functionDir(bus, device, function) + "/resource") << text;
}

void SandboxFixture::addDriverLink(int bus, int device, int function,
                                   const std::string& driver) const {
  // Only the link's relative target text is set; nothing is created at the target. std::filesystem
  // throws if the link already exists.
  std::filesystem::create_symlink("../../../bus/pci/drivers/" + driver,
                                  functionDir(bus, device, function) + "/driver");
}

std::string SandboxFixture::writePciIds(const std::string& text) const {
  const std::string path = mDir + "/pci.ids";
  std::ofstream(path) << text;
  return path;
}

// Rewrites the empty no-iomem file on each call.
std::string SandboxFixture::command(const std::string& sandboxOptions,
                                    const std::string& args) const {
  // No memory map unless the test brings one: the host's would name regions on the screen.
  const std::string noMap = writeFile("no-iomem", "");
  // sandboxOptions and args are inserted unquoted, so each can carry several words, such as
  // "--mcfg" and a path. Everything after "--" goes to memquill.
  return shellQuote(MEMQUILL_SANDBOX) + " --binary " + shellQuote(MEMQUILL_BINARY) + " --image " +
         shellQuote(imagePath()) + " --pci-tree " + shellQuote(mDir + "/pci") + " --iomem " +
         shellQuote(noMap) + " " + sandboxOptions + " -- " + args;
}

ProcessResult runCaptured(const std::string& command, const std::string& scratchDir) {
  const std::string out = scratchDir + "/captured.out";
  const std::string err = scratchDir + "/captured.err";
  // stdin comes from /dev/null, and the two captures are overwritten by every call. A child killed
  // by a signal reports -1.
  const int status = std::system((command + " </dev/null >" + out + " 2>" + err).c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

TmuxSession::TmuxSession(const std::string& command, const std::string& scratchDir, int width,
                         int height)
    : mDir(scratchDir) {
  static std::atomic<int> sessions{0};
  // The process id and a per-process counter keep parallel test processes and successive sessions
  // from sharing a tmux server.
  mSocket = "memquill-e2e-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
  // The status is written to a temporary file and then renamed, so waitForExit never reads a
  // half-written number. The final sleep keeps the pane open, so the screen can still be read
  // after the program ends.
  std::ofstream(mDir + "/run.sh") << "stty -g > " << mDir << "/stty.before\n"
                                  << command << "\n"
                                  << "echo $? > " << mDir << "/status.tmp\n"
                                  << "stty -g > " << mDir << "/stty.after\n"
                                  << "mv " << mDir << "/status.tmp " << mDir << "/status\n"
                                  << "exec sleep 600\n";
  // Clears a status left by an earlier session in the same directory.
  std::filesystem::remove(mDir + "/status");
  // Keys as an xterm sends them (Home and End among them).
  std::ofstream(mDir + "/tmux.conf") << "set -g default-terminal xterm-256color\n";
  tmux("new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) + " 'bash " +
       mDir + "/run.sh'");
}

// Killing the private server ends the pane and the processes still running in it.
TmuxSession::~TmuxSession() { tmux("kill-server"); }

std::string TmuxSession::tmux(const std::string& arguments) const {
  // A UTF-8 locale keeps box-drawing characters such as │ intact in captures. Errors are
  // discarded, so a failing tmux command returns an empty string.
  return output("LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color tmux -u -L " + mSocket + " -f " +
                mDir + "/tmux.conf " + arguments + " 2>/dev/null");
}

std::string TmuxSession::screen() const { return tmux("capture-pane -p -t 0"); }

bool TmuxSession::waitFor(const std::string& text, std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (screen().find(text) != std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TmuxSession::waitForGone(const std::string& text, std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    // A capture that comes back empty also counts as gone.
    if (screen().find(text) == std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void TmuxSession::keys(const std::vector<std::string>& names) const {
  for (const auto& name : names) {
    // Each name goes unquoted into a shell command, so it must be a single tmux key-name word.
    tmux("send-keys -t 0 " + name);
    // One key per read: the program sees each as its own event, as typed.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

void TmuxSession::type(const std::string& literal) const {
  // -l sends the characters literally instead of as key names, and -- lets text starting with '-'
  // through.
  tmux("send-keys -t 0 -l -- " + shellQuote(literal));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void TmuxSession::burst(const std::vector<std::string>& names) const {
  std::string line = "send-keys -t 0";
  for (const auto& name : names) {
    line += " " + name;
  }
  tmux(line);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void TmuxSession::bytes(const std::string& raw) const {
  std::string line = "send-keys -t 0 -H";
  char hex[4];
  for (const unsigned char c : raw) {
    // Two hex digits per byte, so an escape becomes " 1b". Three characters plus the terminator
    // fill hex.
    std::snprintf(hex, sizeof hex, " %02x", c);
    line += hex;
  }
  tmux(line);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void TmuxSession::paste(const std::string& text) const {
  const std::string file = mDir + "/paste.buffer";
  // Going through a file and a named buffer keeps any bytes intact. -d deletes the buffer after
  // pasting.
  std::ofstream(file, std::ios::binary) << text;
  tmux("load-buffer -b e2e " + shellQuote(file));
  tmux("paste-buffer -p -r -d -b e2e -t 0");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

std::string TmuxSession::click(int x, int y) {
  // SGR reports are 1-based. click(20, 9) gives ESC[<0;21;10M (press) and then ESC[<0;21;10m
  // (release).
  const std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
  return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

std::string TmuxSession::drag(int x1, int y1, int x2, int y2) {
  const std::string from = std::to_string(x1 + 1) + ";" + std::to_string(y1 + 1);
  const std::string to = std::to_string(x2 + 1) + ";" + std::to_string(y2 + 1);
  // Button code 32 is button 0 plus the motion bit, reported between the press and the release.
  return "\x1b[<0;" + from + "M\x1b[<32;" + to + "M\x1b[<0;" + to + "m";
}

std::string TmuxSession::screenWithAttributes() const { return tmux("capture-pane -p -e -t 0"); }

std::string TmuxSession::cursor() const {
  std::string shown =
      tmux("display-message -p -t 0 '#{?cursor_flag,#{cursor_x}#,#{cursor_y},hidden}'");
  shown.erase(shown.find_last_not_of('\n') + 1);
  return shown;
}

std::string TmuxSession::settled() const {
  std::string last = screenWithAttributes() + cursor();
  // Captures every 100 ms until three in a row match the one before; any change resets the count.
  // The result is at least 300 ms old and there is no upper time limit.
  for (int same = 0; same < 3;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string now = screenWithAttributes() + cursor();
    same = now == last ? same + 1 : 0;
    last = now;
  }
  return last;
}

std::string TmuxSession::repainted(const std::string& outputPath) const {
  // Counting repaint prefixes before Ctrl-L lets the wait tell a new repaint from old ones. On
  // timeout, the returned message can never equal a screen, so the caller's comparison fails with
  // it.
  const size_t repaints = count(readFile(outputPath), kRepaint);
  keys({"C-l"});
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (count(readFile(outputPath), kRepaint) == repaints) {
    if (std::chrono::steady_clock::now() >= end) {
      return "no full repaint after Ctrl-L";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return settled();
}

void TmuxSession::captureOutput(const std::string& path) const {
  // -o opens the pipe only if none is open already. The path is quoted for cat, and that whole
  // command is quoted again for the shell that runs tmux.
  tmux("pipe-pane -o -t 0 " + shellQuote("cat >> " + shellQuote(path)));
}

int TmuxSession::waitForExit(std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::string status = readFile(mDir + "/status");
    if (!status.empty()) {
      // stoi stops at the trailing newline that echo wrote.
      return std::stoi(status);
    }
    if (std::chrono::steady_clock::now() >= end) {
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void TmuxSession::resize(int width, int height) const {
  tmux("resize-window -t 0 -x " + std::to_string(width) + " -y " + std::to_string(height));
}

std::string TmuxSession::paneModes() const {
  std::string modes = tmux(
      "display-message -p -t 0 'alternate=#{alternate_on} mouse=#{mouse_any_flag} "
      "wrap=#{wrap_flag}'");
  modes.erase(modes.find_last_not_of('\n') + 1);
  return modes;
}

int TmuxSession::programPid(const std::string& binary) const {
  // Depth-first walk from the pane's shell through each process's children file. A process that is
  // gone yields an empty link and no children instead of an exception.
  std::vector<std::string> pending{tmux("display-message -p -t 0 '#{pane_pid}'")};
  while (!pending.empty()) {
    std::string pid = pending.back();
    pending.pop_back();
    // The children file ends its list with a space, so spaces are trimmed as well as newlines.
    pid.erase(pid.find_last_not_of(" \n") + 1);
    std::error_code error;
    if (std::filesystem::read_symlink("/proc/" + pid + "/exe", error).string() == binary) {
      return std::stoi(pid);
    }
    std::istringstream children(readFile("/proc/" + pid + "/task/" + pid + "/children"));
    for (std::string child; children >> child;) {
      pending.push_back(child);
    }
  }
  return -1;
}

int TmuxSession::openFlags(int pid, const std::string& path) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::error_code error;
  // With the error-code overload, an unreadable fd directory gives an empty loop, and the function
  // returns -1.
  for (const auto& fd : std::filesystem::directory_iterator(process + "/fd", error)) {
    if (std::filesystem::read_symlink(fd.path(), error).string() != path) {
      continue;
    }
    std::istringstream info(readFile(process + "/fdinfo/" + fd.path().filename().string()));
    for (std::string field; info >> field;) {
      if (field == "flags:") {
        std::string octal;
        info >> octal;
        // fdinfo prints the flags in octal, so they are parsed in base 8.
        return static_cast<int>(std::stol(octal, nullptr, 8));
      }
    }
  }
  return -1;
}

bool TmuxSession::terminalRestored() const {
  const std::string before = readFile(mDir + "/stty.before");
  // False when no settings were recorded, so a command that never started cannot count as
  // restored.
  return !before.empty() && before == readFile(mDir + "/stty.after");
}
