#include "utils/frame_guard.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <ftxui/component/event.hpp>
#include <ftxui/dom/elements.hpp>
#include <ftxui/dom/node.hpp>
#include <ftxui/screen/screen.hpp>
#include <ftxui/screen/string.hpp>

#include "utils/input_gate.hpp"

using namespace ftxui;

namespace {

bool holds(Dimensions size, Dimensions least) {
  return size.dimx >= least.dimx && size.dimy >= least.dimy;
}

std::string sizeText(Dimensions size) {
  return std::to_string(size.dimx) + " × " + std::to_string(size.dimy);
}

// `words` in lines of at most `width` cells, where the words allow it.
std::vector<std::string> wrapped(const std::vector<std::string>& words, int width) {
  std::vector<std::string> lines;
  for (const auto& word : words) {
    if (!lines.empty() && string_width(lines.back()) + 1 + string_width(word) <= width) {
      lines.back() += " " + word;
    } else {
      lines.push_back(word);
    }
  }
  return lines;
}

// The notice, for a terminal of `size`; a size stays on one line.
Element notice(Dimensions size, Dimensions least) {
  std::vector<std::string> lines =
      wrapped({"memquill", "needs", "a", "terminal", "of", "at", "least", sizeText(least) + "."},
              size.dimx);
  const std::vector<std::string> current =
      wrapped({"This", "one", "is", sizeText(size) + "."}, size.dimx);
  lines.insert(lines.end(), current.begin(), current.end());
  Elements rows(lines.size());
  std::transform(lines.begin(), lines.end(), rows.begin(),
                 [](const std::string& line) { return text(line) | hcenter; });
  return vbox(std::move(rows)) | vcenter;
}

// Lays out the frame in a box that holds it, else the notice; tells which it drew. The choice
// is made where the box is known, so that it is exactly what the terminal shows.
class FrameOrNotice : public Node {
 public:
  FrameOrNotice(Element frame, Dimensions least, FrameGuard::Drawn* drawn)
      : Node({std::move(frame)}), mLeast(least), mDrawn(drawn) {}

  void SetBox(Box box) override {
    Node::SetBox(box);
    const Dimensions size{box.x_max - box.x_min + 1, box.y_max - box.y_min + 1};
    if (holds(size, mLeast)) {
      mNotice = nullptr;
      *mDrawn = FrameGuard::Drawn::frame;
      children_[0]->SetBox(box);
      return;
    }
    *mDrawn = FrameGuard::Drawn::notice;
    mNotice = notice(size, mLeast);
    mNotice->ComputeRequirement();
    mNotice->SetBox(box);
  }

  void Check(Status* status) override {
    if (!mNotice) {
      Node::Check(status);
    }
  }

  void Select(Selection& selection) override {
    if (!mNotice) {
      Node::Select(selection);
    }
  }

  void Render(Screen& screen) override {
    if (!mNotice) {
      Node::Render(screen);
      return;
    }
    // The frame's fields are not drawn, nor is the cursor in them.
    screen.SetCursor({screen.dimx() - 1, screen.dimy() - 1, Screen::Cursor::Hidden});
    mNotice->Render(screen);
  }

 private:
  Dimensions mLeast;
  FrameGuard::Drawn* mDrawn;
  Element mNotice;
};

}  // namespace

FrameGuard::FrameGuard(Component frame, Dimensions least, std::function<Dimensions()> terminalSize)
    : mLeast(least), mTerminalSize(std::move(terminalSize)) {
  Add(std::move(frame));
}

bool FrameGuard::OnEvent(Event event) {
  const bool frameShown =
      mDrawn == Drawn::nothing ? holds(mTerminalSize(), mLeast) : mDrawn == Drawn::frame;
  // A paste's marks pass: the gate beneath must know where a paste ends, even one cut off
  // by the notice.
  if (frameShown || isPasteMark(event)) {
    return ComponentBase::OnEvent(std::move(event));
  }
  return true;
}

Element FrameGuard::OnRender() {
  return std::make_shared<FrameOrNotice>(ComponentBase::OnRender(), mLeast, &mDrawn);
}
