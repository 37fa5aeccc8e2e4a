/*
 * Runs the write log dialog in two steps held in one tab container. mStep 0 shows the list with
 * Undo last and Close, and mStep 1 asks about the write at mTarget with Undo and Cancel. askUndo
 * sets mTarget from undoTarget before it switches to step 1, and undo relies on that index.
 * showList and close return to step 0, and close also clears the shared flag that shows the
 * dialog.
 */
#include "write_log_modal.hpp"

#include <ctime>
#include <optional>
#include <string>

#include <ftxui/component/event.hpp>
#include <ftxui/dom/elements.hpp>

#include "dataview.hpp"
#include "shared_state.hpp"
#include "utils/hex.hpp"
#include "utils/physical_memory.hpp"
#include "write_log.hpp"

using namespace ftxui;

namespace {
constexpr size_t kShownWrites = 12;
}

WriteLogModal::WriteLogModal()
    : mUndoButton(Button(
          " Undo last ", [this] { askUndo(); }, ButtonOption::Border())),
      mCloseButton(Button(
          " Close ", [this] { close(); }, ButtonOption::Border())),
      mConfirmButton(Button(
          " Undo ", [this] { undo(); }, ButtonOption::Border())),
      mCancelButton(Button(
          " Cancel ", [this] { showList(); }, ButtonOption::Border())),
      mListButtons(Container::Horizontal({mUndoButton, mCloseButton})),
      mConfirmButtons(Container::Horizontal({mConfirmButton, mCancelButton})),
      mContainer(Container::Tab({mListButtons, mConfirmButtons}, &mStep)) {
  // Escape steps back one level: from the question to the list, or from the list out of the
  // dialog. Any other event passes on to the buttons.
  mContainer = CatchEvent(mContainer, [this](const Event& event) {
    if (event != Event::Escape) {
      return false;
    }
    mStep == 1 ? showList() : close();
    return true;
  });
  showList();
}

Component WriteLogModal::getComponent() {
  return Renderer(mContainer, [this] { return draw(); });
}

void WriteLogModal::close() {
  showList();
  *sharedState.showWriteLogModal = false;
}

// The list again, with " Close " first: Return after an opening never writes.
void WriteLogModal::showList() {
  mStep = 0;
  mCloseButton->TakeFocus();
}

void WriteLogModal::askUndo() {
  // Asked on each press, so the write offered is the newest one in the log as it stands now.
  const std::optional<size_t> target = undoTarget(*sharedState.writeLog);
  if (!target) {
    showMessage("There is no write of this run left to undo.");
    return;
  }
  mTarget = *target;
  mStep = 1;
  mCancelButton->TakeFocus();
}

void WriteLogModal::undo() {
  auto& log = *sharedState.writeLog;
  showList();
  WriteRecord& undone = log[mTarget];
  writePhysicalUnit(*sharedState.memFd, undone.address, undone.width, undone.before, MEMQUILL_HERE);
  undone.undone = true;
  // Copied out before push_back, which may reallocate the log and leave `undone` dangling; only
  // the table is used after it.
  DataView* table = undone.table;
  // The undo record swaps before and written, and its trailing true sets undo, so undoTarget never
  // offers it, while the write it reverses is now marked undone.
  log.push_back({std::time(nullptr), undone.address, undone.width, undone.written, undone.before,
                 table, true});
  table->refresh();
}

Element WriteLogModal::drawList() const {
  const auto& log = *sharedState.writeLog;
  Elements lines;
  if (log.empty()) {
    lines.push_back(text(" Nothing written yet."));
  }
  // Reads from the back so the newest comes first, at most 12 lines: with 15 writes, indices 14
  // down to 3 show and the line after says 3 older.
  for (size_t shown = 0; shown < log.size() && shown < kShownWrites; ++shown) {
    lines.push_back(text(describeWrite(log[log.size() - 1 - shown])));
  }
  if (log.size() > kShownWrites) {
    lines.push_back(text(" and " + std::to_string(log.size() - kShownWrites) + " older"));
  }
  return vbox(std::move(lines));
}

Element WriteLogModal::draw() {
  Element body;
  Element buttons;
  if (mStep == 1) {
    const WriteRecord& target = (*sharedState.writeLog)[mTarget];
    const int digits = 2 * static_cast<int>(target.width);
    // The time is the first eight characters of describeWrite's line: its HH:MM:SS clock, or the
    // --:--:-- it falls back to.
    body =
        vbox({text(" Write 0x" + toHex(target.before, digits) + " back to 0x" +
                   toHex(target.address, 8) + " (" + std::to_string(8 * target.width) + "-bit)?"),
              text(" It replaces 0x" + toHex(target.written, digits) + ", written at " +
                   describeWrite(target).substr(0, 8) + ".")});
    buttons = hbox({mConfirmButton->Render(), text("  "), mCancelButton->Render()});
  } else {
    body = drawList();
    buttons = hbox({mUndoButton->Render(), text("  "), mCloseButton->Render()});
  }
  return vbox({text(" Writes of this run, newest first"), separator(), body, separator(),
               buttons | center}) |
         size(WIDTH, GREATER_THAN, 40) | border;
}
