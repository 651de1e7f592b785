/*
 * Tracks one in-place edit as a state machine that touches no widget beyond remembering the
 * editor. Most steps check the current state and do nothing when it does not fit, so late or
 * repeated notices from the view are harmless. A committed value stays apart from the edit until
 * the editor closes, when it is copied in or dropped.
 */
#include "gui/treelist/EditSession.h"

#include <utility>

int CEditSession::Column() const { return state_ == State::None ? -1 : edit_.column; }

bool CEditSession::HasOpenEditorState() const {
  return state_ == State::Open || state_ == State::Ending || state_ == State::HeldOpen;
}

QWidget* CEditSession::Editor() const { return HasOpenEditorState() ? editor_.data() : nullptr; }

QWidget* CEditSession::HeldEditor() const { return state_ == State::HeldOpen ? editor_.data() : nullptr; }

void CEditSession::ClearCommit() {
  committedText_.reset();
  committedChoice_ = -1;
}

void CEditSession::BeginOpening(const TreeCellEdit& cell) {
  edit_ = cell;
  editor_ = nullptr;
  ClearCommit();
  state_ = State::Opening;
}

void CEditSession::Opened(QWidget* editor) {
  if (state_ != State::Opening) return;
  editor_ = editor;
  state_ = State::Open;
}

void CEditSession::OpenFailed() {
  if (state_ == State::Opening) state_ = State::None;
}

// The optional tells an empty text that was committed from no commit at all.
void CEditSession::Commit(const QString& text, int choice) {
  committedText_ = text;
  committedChoice_ = choice;
}

// With an active window, Escape on a held editor clears its commit and reopens the state;
// EditorClosed then records no text and choice -1.
bool CEditSession::CloseRequested(const QWidget* editor, bool windowActive, Close how) {
  if (editor && editor == Editor()) {
    if (state_ == State::Ending) return false;
    if (state_ == State::HeldOpen && !windowActive) return false;
    // A close kept from going ahead may have handed over a value (a held editor's has): Escape drops it.
    if (how == Close::Cancelling) ClearCommit();
  }
  if (state_ == State::HeldOpen) state_ = State::Open;
  return true;
}

void CEditSession::EditorClosed() {
  if (state_ != State::Open) return;
  edit_.text = committedText_;
  edit_.choice = committedText_ ? committedChoice_ : -1;
  editor_ = nullptr;
  ClearCommit();
  state_ = State::WaitingEnd;
}

// The state is already None when the caller gets the copy, so the end step may begin another edit.
std::optional<TreeCellEdit> CEditSession::TakeWaitingEnd() {
  if (state_ != State::WaitingEnd) return std::nullopt;
  state_ = State::None;
  return edit_;
}

void CEditSession::DropWaitingEnd() {
  if (state_ == State::WaitingEnd) state_ = State::None;
}

void CEditSession::BeginEnding() {
  if (state_ == State::Open || state_ == State::HeldOpen) state_ = State::Ending;
}

void CEditSession::EndStepReturned() {
  if (state_ == State::Ending) state_ = State::Open;
}

// Works only from Open, so EndStepReturned must come first.
void CEditSession::HoldRefused() {
  if (state_ == State::Open) state_ = State::HeldOpen;
}

QWidget* CEditSession::Drop() {
  // Read before the state changes, since Editor answers only in the open states.
  QWidget* editor = Editor();
  editor_ = nullptr;
  ClearCommit();
  state_ = State::None;
  return editor;
}
