#pragma once

#include <cstddef>

#include <ftxui/component/component.hpp>

// The dialog that lists this run's writes, newest first, and undoes the newest one not yet
// undone after the user confirms it: one store of the same width puts back the value the
// table showed before that write.
class WriteLogModal {
 public:
  WriteLogModal();

  ftxui::Component getComponent();
  void close();

 private:
  void askUndo();
  void undo();
  void showList();
  ftxui::Element draw();
  ftxui::Element drawList() const;

  ftxui::Component mUndoButton;
  ftxui::Component mCloseButton;
  ftxui::Component mConfirmButton;
  ftxui::Component mCancelButton;
  ftxui::Component mListButtons;
  ftxui::Component mConfirmButtons;
  ftxui::Component mContainer;
  int mStep = 0;       // 0: the list, 1: the question whether to undo
  size_t mTarget = 0;  // the write the question is about
};
