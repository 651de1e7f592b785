#pragma once
// The life of one in-place edit of the tree-list view, as one state and the
// steps between states. The view does what the widgets need (opening and
// closing the editor, the end step, the focus) and tells the session what
// happened; the session answers what the view must do next.
//
//   None --BeginOpening--> Opening --Opened--> Open --EditorClosed--> WaitingEnd --TakeWaitingEnd--> None
//   Opening --OpenFailed--> None
//   Open, HeldOpen --BeginEnding--> Ending --EndStepReturned--> Open --HoldRefused--> HeldOpen
//   HeldOpen --CloseRequested, its window active--> Open (a cancelling close drops the last commit)
//   any --Drop--> None;  WaitingEnd --DropWaitingEnd--> None
//
// An editor the item view destroys on its own (its row went while its item
// stayed) leaves the state as it was, with no editor: a new edit may open.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "gui/treelist/TreeListTypes.h"

class CEditSession {
 public:
  enum class State {
    None,
    Opening,     // the item view is making the editor
    Open,        // the editor is open
    Ending,      // the end step runs with the editor still open
    WaitingEnd,  // the editor closed itself; its end step is queued
    HeldOpen,    // the end step refused the value; the editor stays open on it
  };

  State state() const { return state_; }
  // The column being edited: from the start of opening until the end step has run or the edit is dropped.
  int Column() const;
  // The open editor; none while opening or after it closed.
  QWidget* Editor() const;
  // The edit's cell while there is an edit; its text and choice are filled only when it ends.
  const TreeCellEdit* Edit() const { return state_ == State::None ? nullptr : &edit_; }

  // A new edit of the cell (its column set); the view runs a waiting end step first.
  void BeginOpening(const TreeCellEdit& cell);
  void Opened(QWidget* editor);
  void OpenFailed();
  // The editor handed its value to the view; the last one counts when it closes.
  void Commit(const QString& text, int choice);

  // How the editor asks to close: Escape cancels, any other close ends with the last commit.
  enum class Close { Ending, Cancelling };
  // The item view asks to close `editor`. Answers false while the session keeps it open: during the
  // end step (a box it shows takes the focus), and while held on a refused value with its window not
  // active (the window's way back to the front after the box). A close that goes ahead ends the hold;
  // a cancelling one also drops what the editor committed before, so its end step changes nothing.
  bool CloseRequested(const QWidget* editor, bool windowActive, Close how = Close::Ending);
  // The open editor closed itself: its end step, with the last committed value, now waits.
  void EditorClosed();
  // The end step of the closed editor, taken to run; the edit is over.
  std::optional<TreeCellEdit> TakeWaitingEnd();
  void DropWaitingEnd();

  // The end step of the open editor starts and returns.
  void BeginEnding();
  void EndStepReturned();
  // The end step refused the value and the editor stays open on it.
  void HoldRefused();
  // The editor to give the keyboard back to when the view gets the focus.
  QWidget* HeldEditor() const;
  // Ends the edit without an end step; answers the editor to close, if it is still there.
  QWidget* Drop();

 private:
  bool HasOpenEditorState() const;
  void ClearCommit();

  State state_ = State::None;
  TreeCellEdit edit_;
  QPointer<QWidget> editor_;
  std::optional<QString> committedText_;
  int committedChoice_ = -1;
};
