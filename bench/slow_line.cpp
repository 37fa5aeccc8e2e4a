// Bytes over a slow line: the real binary in the sandbox on an 80 x 24 tmux pane plays a fixed
// session; for each kind of key it prints the bytes the program wrote, the least a cell-diff
// renderer needs to turn the screen before the key into the screen after it, their ratio and
// the time those bytes take at 9,600 and 115,200 baud (ten bits a byte).
#include <sys/stat.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/sandbox_run.hpp"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 24;

struct Cell {
  std::string character = " ";
  std::string style;  // the SGR parameters in effect, "" for the default
  bool operator==(const Cell& other) const {
    return character == other.character && style == other.style;
  }
};
using Grid = std::vector<std::vector<Cell>>;

// The SGR state of a capture-pane -e text, kept as the parameters that set it.
class Style {
 public:
  void apply(const std::string& parameters) {
    size_t start = 0;
    while (start <= parameters.size()) {
      size_t end = parameters.find(';', start);
      end = end == std::string::npos ? parameters.size() : end;
      const std::string p = parameters.substr(start, end - start);
      start = end + 1;
      if (p.empty() || p == "0") {
        mSet.clear();
      } else if (p == "38" || p == "48") {  // 38;5;N and 38;2;R;G;B take the next fields
        const size_t fields = parameters.compare(start, 1, "5") == 0 ? 2 : 4;
        std::string value = p;
        for (size_t i = 0; i < fields && start <= parameters.size(); ++i) {
          end = parameters.find(';', start);
          end = end == std::string::npos ? parameters.size() : end;
          value += ";" + parameters.substr(start, end - start);
          start = end + 1;
        }
        mSet[p == "38" ? "fg" : "bg"] = value;
      } else {
        set(p);
      }
    }
  }
  std::string key() const {
    std::string text;
    for (const auto& [name, value] : mSet) {
      text += (text.empty() ? "" : ";") + value;
    }
    return text;
  }

 private:
  void set(const std::string& p) {
    const int n = std::atoi(p.c_str());
    const std::map<int, std::string> off{{22, "1"}, {23, "3"}, {24, "4"},
                                         {25, "5"}, {27, "7"}, {29, "9"}};
    if (n == 22) {
      mSet.erase("2");
    }
    if (off.count(n) != 0) {
      mSet.erase(off.at(n));
    } else if (n == 39 || n == 49) {
      mSet.erase(n == 39 ? "fg" : "bg");
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
      mSet["fg"] = p;
    } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
      mSet["bg"] = p;
    } else {
      mSet[p] = p;
    }
  }
  std::map<std::string, std::string> mSet;
};

Grid parseCapture(const std::string& text) {
  Grid grid(kHeight, std::vector<Cell>(kWidth));
  Style style;
  int x = 0;
  int y = 0;
  for (size_t i = 0; i < text.size() && y < kHeight;) {
    if (text[i] == '\n') {
      ++y;
      x = 0;
      ++i;
    } else if (text.compare(i, 2, "\x1b[") == 0) {
      const size_t end = text.find('m', i);
      style.apply(text.substr(i + 2, end - i - 2));
      i = end + 1;
    } else {
      std::mbstate_t state{};
      wchar_t wide = 0;
      const size_t length = std::mbrtowc(&wide, text.data() + i, text.size() - i, &state);
      const size_t bytes = length == 0 || length > 4 ? 1 : length;
      if (x < kWidth) {
        grid[y][x] = {text.substr(i, bytes), style.key()};
        x += wcwidth(wide) == 2 ? 2 : 1;
      }
      i += bytes;
    }
  }
  return grid;
}

size_t sgrBytes(const std::string& from, const std::string& to) {
  if (from == to) {
    return 0;
  }
  return to.empty() ? 4 : 3 + to.size() + (from.empty() ? 0 : 2);  // "0;" clears the rest
}

// The bytes of cells [from, to) of a row written in turn, `style` following them.
size_t writeBytes(const std::vector<Cell>& row, int from, int to, std::string& style) {
  size_t bytes = 0;
  for (int x = from; x < to; ++x) {
    bytes += sgrBytes(style, row[x].style) + row[x].character.size();
    style = row[x].style;
  }
  return bytes;
}

size_t moveBytes(int x, int y) {
  return ("\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H").size();
}

// Per row, each run of changed cells: a cursor move (or, where fewer bytes, the unchanged
// cells before it written again), the cells, and the style changes they need.
size_t optimumBytes(const Grid& before, const Grid& after) {
  size_t total = 0;
  std::string style;
  for (int y = 0; y < kHeight; ++y) {
    int written = -1;  // end of the last run written in this row
    for (int x = 0; x < kWidth;) {
      if (before[y][x] == after[y][x]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < kWidth && !(before[y][end] == after[y][end])) {
        ++end;
      }
      std::string moved = style;
      const size_t move = moveBytes(x, y) + writeBytes(after[y], x, end, moved);
      if (written >= 0) {
        std::string filled = style;
        const size_t fill = writeBytes(after[y], written, end, filled);
        if (fill < move) {
          total += fill;
          style = filled;
          written = x = end;
          continue;
        }
      }
      total += move;
      style = moved;
      written = x = end;
    }
  }
  return total;
}

size_t fileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
}

// Waits until the program has written nothing for a while (longer than any animation it might
// still be drawing) and returns the bytes written so far.
size_t settle(const std::string& path) {
  constexpr auto kQuiet = std::chrono::milliseconds(700);
  size_t size = fileSize(path);
  auto still = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - still < kQuiet) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const size_t now = fileSize(path);
    if (now != size) {
      size = now;
      still = std::chrono::steady_clock::now();
    }
  }
  return size;
}

struct Figure {
  int count = 0;
  size_t sent = 0;
  size_t optimum = 0;
};

struct Step {
  std::string kind;
  std::string key;  // a tmux key name, or "=text" typed literally
};

std::vector<Step> session() {
  std::vector<Step> steps;
  auto add = [&steps](const std::string& kind, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
      steps.push_back({kind, key});
    }
  };
  add("arrow key in the table",
      {"Down", "Right", "Right", "Right", "Down", "Down", "Left", "Left", "Up"});
  add("Page Down (memory differs)", {"PageDown", "PageDown", "PageDown", "PageDown"});
  add("Page Up (memory differs)", {"PageUp", "PageUp"});
  add("F5 (memory unchanged)", {"F5", "F5", "F5"});
  for (int i = 0; i < 2; ++i) {
    add("open the change-value dialog", {"Enter"});
    add("arrow key in the dialog", {"Down", "Right"});
    add("close the dialog", {"Enter"});
  }
  add("key in the address field",
      {"F2", "End", "BSpace", "BSpace", "BSpace", "BSpace", "=1", "=0", "=0", "=0", "Tab"});
  add("move to the typed address", {"Enter"});
  return steps;
}

void printRow(const std::string& label, const Figure& figure) {
  const double ratio = figure.optimum == 0 ? (figure.sent == 0 ? 1.0 : 0.0)
                                           : double(figure.sent) / double(figure.optimum);
  const double bits = 10.0 * double(figure.sent) / figure.count;
  std::printf("%-32s %4d %10zu %10zu %7.2f %10.3f %10.4f\n", label.c_str(), figure.count,
              figure.sent / figure.count, figure.optimum / figure.count, ratio, bits / 9600,
              bits / 115200);
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");
  SandboxFixture sandbox;
  const std::string dir = sandbox.dir();
  const std::string gate = dir + "/go";
  TmuxSession tmux("until [ -e " + gate + " ]; do sleep 0.05; done; " + sandbox.command("", ""),
                   dir, kWidth, kHeight);
  const std::string output = dir + "/output";
  tmux.captureOutput(output);
  std::ofstream{gate};
  if (!tmux.waitFor("0x000000F0")) {
    std::fprintf(stderr, "memquill did not start:\n%s\n", tmux.screen().c_str());
    return 1;
  }
  size_t sent = settle(output);
  Grid screen = parseCapture(tmux.screenWithAttributes());
  std::map<std::string, Figure> figures;
  std::vector<std::string> order{"first frame"};
  figures["first frame"] = {1, sent,
                            optimumBytes(Grid(kHeight, std::vector<Cell>(kWidth)), screen)};
  Figure total;
  for (const auto& step : session()) {
    if (step.key[0] == '=') {
      tmux.type(step.key.substr(1));
    } else {
      tmux.keys({step.key});
    }
    const size_t now = settle(output);
    const Grid next = parseCapture(tmux.screenWithAttributes());
    Figure& figure = figures[step.kind];
    if (figure.count == 0) {
      order.push_back(step.kind);
    }
    const size_t optimum = optimumBytes(screen, next);
    figure = {figure.count + 1, figure.sent + now - sent, figure.optimum + optimum};
    total = {total.count + 1, total.sent + now - sent, total.optimum + optimum};
    sent = now;
    screen = next;
  }
  // Watching the table at 0x1000 (the typed address): three ticks over unchanged memory,
  // then three ticks that each find one byte changed.
  tmux.keys({"F6"});
  sent = settle(output);
  screen = parseCapture(tmux.screenWithAttributes());
  const auto tick = std::chrono::milliseconds(1000);
  for (int changing = 0; changing < 2; ++changing) {
    const std::string kind =
        changing != 0 ? "watch tick, one byte changing" : "watch tick, memory unchanged";
    order.push_back(kind);
    for (int i = 0; i < 3; ++i) {
      if (changing != 0) {
        sandbox.setImageByte(0x1005, static_cast<uint8_t>(0x40 + i));
      }
      std::this_thread::sleep_for(tick);
      const size_t now = settle(output);
      const Grid next = parseCapture(tmux.screenWithAttributes());
      Figure& figure = figures[kind];
      figure = {figure.count + 1, figure.sent + now - sent,
                figure.optimum + optimumBytes(screen, next)};
      sent = now;
      screen = next;
    }
  }
  tmux.keys({"C-c"});
  tmux.waitForExit();

  std::printf("%-32s %4s %10s %10s %7s %10s %10s\n", "action (80 x 24)", "keys", "bytes/key",
              "least/key", "ratio", "s@9600", "s@115200");
  for (const auto& kind : order) {
    printRow(kind, figures[kind]);
  }
  printRow("whole session", total);
  std::printf("session total: %zu bytes, least %zu\n", total.sent, total.optimum);
  return 0;
}
