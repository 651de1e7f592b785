// The life of an in-place edit as the session keeps it: each case is a run of
// what the view reports (the editor opening, committing, asking to close, the
// end step, the window losing and regaining activity), with the state, the
// column and the editor the session answers after each step, and what a step
// that asks something is told.

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/treelist/EditSession.h"
#include "gui/treelist/tests/TreeListFixture.h"

// Found by argument-dependent lookup in the session's own namespace, for readable failures.
void PrintTo(CEditSession::State state, std::ostream* os) {
  static const char* const kNames[] = {"None", "Opening", "Open", "Ending", "WaitingEnd", "HeldOpen"};
  *os << kNames[static_cast<int>(state)];
}

namespace {

using State = CEditSession::State;

enum class Input {
  BeginOpening,
  Opened,
  OpenFailed,
  Commit,                   // the editor hands over "typed", its choice 1
  CloseRequested,           // the editor asks to close in the active window
  CloseWithWindowInactive,  // ... while its window is not the active one
  Escape,                   // the editor asks to close cancelling, in the active window
  EditorClosed,
  TakeWaitingEnd,
  DropWaitingEnd,
  BeginEnding,
  EndStepReturned,
  HoldRefused,
  ViewFocused,  // the view gets the focus: whom the session gives the keyboard
  Drop,
  EditorDestroyedByTheView,
};

enum class Answer {
  Unasked,
  Closes,
  StaysOpen,
  TheEditor,
  NoEditor,
  EndWithTheCommit,  // the end step's edit, with "typed" and choice 1
  EndCancelled,      // the end step's edit, with no text
  NoEnd,
};

void PrintTo(Answer answer, std::ostream* os) {
  static const char* const kNames[] = {"Unasked",  "Closes",           "StaysOpen",    "TheEditor",
                                       "NoEditor", "EndWithTheCommit", "EndCancelled", "NoEnd"};
  *os << kNames[static_cast<int>(answer)];
}

struct Step {
  Input input;
  State after;
  Answer answer = Answer::Unasked;
};

struct SessionCase {
  std::string name;
  std::vector<Step> steps;
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

constexpr int kColumn = 2;

// What EditingColumn() and ActiveEditor() answer in each state.
int ColumnIn(State state) { return state == State::None ? -1 : kColumn; }
bool ShowsEditorIn(State state) {
  return state == State::Open || state == State::Ending || state == State::HeldOpen;
}

class EditSessionTest : public ::testing::TestWithParam<SessionCase> {
 protected:
  void SetUp() override {
    EnsureApp();
    editor_ = new QWidget();
    owner_.reset(editor_);
    cell_.item = reinterpret_cast<HTREEITEM>(&cell_);
    cell_.row = 3;
    cell_.column = kColumn;
  }

  Answer Apply(Input input) {
    switch (input) {
      case Input::BeginOpening:
        session_.BeginOpening(cell_);
        break;
      case Input::Opened:
        session_.Opened(editor_);
        break;
      case Input::OpenFailed:
        session_.OpenFailed();
        break;
      case Input::Commit:
        session_.Commit("typed", 1);
        break;
      case Input::CloseRequested:
        return session_.CloseRequested(editor_, true) ? Answer::Closes : Answer::StaysOpen;
      case Input::CloseWithWindowInactive:
        return session_.CloseRequested(editor_, false) ? Answer::Closes : Answer::StaysOpen;
      case Input::Escape:
        return session_.CloseRequested(editor_, true, CEditSession::Close::Cancelling) ? Answer::Closes
                                                                                       : Answer::StaysOpen;
      case Input::EditorClosed:
        session_.EditorClosed();
        break;
      case Input::TakeWaitingEnd:
        return EndAnswer(session_.TakeWaitingEnd());
      case Input::DropWaitingEnd:
        session_.DropWaitingEnd();
        break;
      case Input::BeginEnding:
        session_.BeginEnding();
        break;
      case Input::EndStepReturned:
        session_.EndStepReturned();
        break;
      case Input::HoldRefused:
        session_.HoldRefused();
        break;
      case Input::ViewFocused:
        return EditorAnswer(session_.HeldEditor());
      case Input::Drop:
        return EditorAnswer(session_.Drop());
      case Input::EditorDestroyedByTheView:
        owner_.reset();
        break;
    }
    return Answer::Unasked;
  }

  Answer EditorAnswer(const QWidget* editor) const {
    if (!editor) return Answer::NoEditor;
    return editor == editor_ ? Answer::TheEditor : Answer::Unasked;
  }

  Answer EndAnswer(const std::optional<TreeCellEdit>& ended) const {
    if (!ended) return Answer::NoEnd;
    EXPECT_EQ(ended->item, cell_.item);
    EXPECT_EQ(ended->row, cell_.row);
    EXPECT_EQ(ended->column, kColumn);
    if (!ended->text) return ended->choice == -1 ? Answer::EndCancelled : Answer::Unasked;
    return *ended->text == "typed" && ended->choice == 1 ? Answer::EndWithTheCommit : Answer::Unasked;
  }

  CEditSession session_;
  TreeCellEdit cell_;
  QWidget* editor_ = nullptr;
  std::unique_ptr<QWidget> owner_;  // the editor, until a step destroys it
};

TEST_P(EditSessionTest, EachStepLeavesItsStateColumnAndEditor) {
  const std::vector<Step>& steps = GetParam().steps;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const Answer answer = Apply(steps[i].input);
    if (steps[i].answer != Answer::Unasked) {
      EXPECT_EQ(answer, steps[i].answer);
    }
    const State state = session_.state();
    ASSERT_EQ(state, steps[i].after);
    EXPECT_EQ(session_.Column(), ColumnIn(state));
    EXPECT_EQ(session_.Editor(), ShowsEditorIn(state) ? owner_.get() : nullptr);
    EXPECT_EQ(session_.Edit() != nullptr, state != State::None);
  }
}

// The steps that open the editor, the first of every case that needs one open.
const std::vector<Step> kOpen{{Input::BeginOpening, State::Opening}, {Input::Opened, State::Open}};

// A case's steps after opening the editor.
std::vector<Step> Opened(std::vector<Step> then) {
  std::vector<Step> steps = kOpen;
  steps.insert(steps.end(), then.begin(), then.end());
  return steps;
}

// A save whose end step refuses the value: its box takes the focus, so the editor hands its value
// over and asks to close (in an inactive window when the box came up that way), and is held open.
std::vector<Step> RefusedSave(Input boxTakesFocus) {
  return {{Input::BeginEnding, State::Ending},
          {Input::Commit, State::Ending},
          {boxTakesFocus, State::Ending, Answer::StaysOpen},
          {Input::EndStepReturned, State::Open},
          {Input::HoldRefused, State::HeldOpen}};
}

// A case's steps after one refused save, then more.
std::vector<Step> Held(std::vector<Step> then) {
  std::vector<Step> steps = Opened(RefusedSave(Input::CloseRequested));
  steps.insert(steps.end(), then.begin(), then.end());
  return steps;
}

// Escape, and the end step that follows: the edit ends cancelled.
const std::vector<Step> kEscapeCancels{{Input::Escape, State::Open, Answer::Closes},
                                       {Input::EditorClosed, State::WaitingEnd},
                                       {Input::TakeWaitingEnd, State::None, Answer::EndCancelled}};

std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, EditSessionTest,
    ::testing::Values(
        SessionCase{"AnEditorClosingItselfLeavesItsEndStepWaitingWithTheLastCommit",
                    Opened({{Input::Commit, State::Open},
                            {Input::CloseRequested, State::Open, Answer::Closes},
                            {Input::EditorClosed, State::WaitingEnd},
                            {Input::TakeWaitingEnd, State::None, Answer::EndWithTheCommit},
                            {Input::TakeWaitingEnd, State::None, Answer::NoEnd}})},
        SessionCase{"AnEditorClosedWithoutACommitEndsCancelled",
                    Opened({{Input::EditorClosed, State::WaitingEnd},
                            {Input::TakeWaitingEnd, State::None, Answer::EndCancelled}})},
        SessionCase{"ACommitBeforeTheEditOpensDoesNotCount",
                    {{Input::Commit, State::None},
                     {Input::BeginOpening, State::Opening},
                     {Input::Opened, State::Open},
                     {Input::EditorClosed, State::WaitingEnd},
                     {Input::TakeWaitingEnd, State::None, Answer::EndCancelled}}},
        SessionCase{"AnEditorThatDidNotOpenLeavesNoEdit",
                    {{Input::BeginOpening, State::Opening},
                     {Input::Opened, State::Open},
                     {Input::Drop, State::None, Answer::TheEditor},
                     {Input::BeginOpening, State::Opening},
                     {Input::OpenFailed, State::None},
                     {Input::TakeWaitingEnd, State::None, Answer::NoEnd}}},
        SessionCase{"AnOpenEditorHasNoEndStepWaiting",
                    Opened({{Input::TakeWaitingEnd, State::Open, Answer::NoEnd},
                            {Input::ViewFocused, State::Open, Answer::NoEditor}})},
        SessionCase{"TheEndStepKeepsTheEditorOpenUnderItsBoxWhateverTheWindow",
                    Opened({{Input::BeginEnding, State::Ending},
                            {Input::CloseWithWindowInactive, State::Ending, Answer::StaysOpen},
                            {Input::CloseRequested, State::Ending, Answer::StaysOpen},
                            {Input::ViewFocused, State::Ending, Answer::NoEditor},
                            {Input::EndStepReturned, State::Open},
                            {Input::Drop, State::None, Answer::TheEditor}})},
        // The window passes a moment with no active window as the end step's box closes: the
        // editor held on the refused value stays open and gets the keyboard when the window is back.
        SessionCase{"ARefusedValueStaysOpenWhileItsWindowIsInactiveAndGetsTheKeyboardBack",
                    Opened({{Input::Commit, State::Open},
                            {Input::BeginEnding, State::Ending},
                            {Input::EndStepReturned, State::Open},
                            {Input::HoldRefused, State::HeldOpen},
                            {Input::Commit, State::HeldOpen},
                            {Input::CloseWithWindowInactive, State::HeldOpen, Answer::StaysOpen},
                            {Input::ViewFocused, State::HeldOpen, Answer::TheEditor},
                            {Input::CloseWithWindowInactive, State::HeldOpen, Answer::StaysOpen},
                            {Input::ViewFocused, State::HeldOpen, Answer::TheEditor}})},
        SessionCase{"AHeldEditorClosedInTheActiveWindowEndsWithItsValue",
                    Opened({{Input::BeginEnding, State::Ending},
                            {Input::EndStepReturned, State::Open},
                            {Input::HoldRefused, State::HeldOpen},
                            {Input::Commit, State::HeldOpen},
                            {Input::CloseRequested, State::Open, Answer::Closes},
                            {Input::ViewFocused, State::Open, Answer::NoEditor},
                            {Input::EditorClosed, State::WaitingEnd},
                            {Input::TakeWaitingEnd, State::None, Answer::EndWithTheCommit}})},
        SessionCase{"EscapeOnAHeldEditorCancelsTheEdit", Held(kEscapeCancels)},
        SessionCase{"EscapeOnAHeldEditorCancelsTheEditAfterASaveRefusedAgain",
                    Held(Then(RefusedSave(Input::CloseRequested), kEscapeCancels))},
        // Closing the window refuses the value again, its box coming up with the window inactive.
        SessionCase{"EscapeOnAHeldEditorCancelsTheEditAfterAWindowCloseRefusedIt",
                    Held(Then(RefusedSave(Input::CloseWithWindowInactive),
                              Then({{Input::CloseWithWindowInactive, State::HeldOpen, Answer::StaysOpen},
                                    {Input::ViewFocused, State::HeldOpen, Answer::TheEditor}},
                                   kEscapeCancels)))},
        SessionCase{"EscapeOnAnOpenEditorCancelsWhatItCommitted",
                    Opened(Then({{Input::Commit, State::Open}}, kEscapeCancels))},
        SessionCase{"EscapeDuringTheEndStepKeepsTheEditorAndItsCommit",
                    Opened({{Input::BeginEnding, State::Ending},
                            {Input::Commit, State::Ending},
                            {Input::Escape, State::Ending, Answer::StaysOpen},
                            {Input::EndStepReturned, State::Open},
                            {Input::CloseRequested, State::Open, Answer::Closes},
                            {Input::EditorClosed, State::WaitingEnd},
                            {Input::TakeWaitingEnd, State::None, Answer::EndWithTheCommit}})},
        SessionCase{"AHeldEditorEndedAgainIsHeldAgainOrDropped",
                    Opened({{Input::BeginEnding, State::Ending},
                            {Input::EndStepReturned, State::Open},
                            {Input::HoldRefused, State::HeldOpen},
                            {Input::BeginEnding, State::Ending},
                            {Input::CloseWithWindowInactive, State::Ending, Answer::StaysOpen},
                            {Input::EndStepReturned, State::Open},
                            {Input::HoldRefused, State::HeldOpen},
                            {Input::BeginEnding, State::Ending},
                            {Input::EndStepReturned, State::Open},
                            {Input::Drop, State::None, Answer::TheEditor}})},
        SessionCase{"AWaitingEndStepDroppedWithItsItemNeverRuns",
                    Opened({{Input::Commit, State::Open},
                            {Input::EditorClosed, State::WaitingEnd},
                            {Input::DropWaitingEnd, State::None},
                            {Input::TakeWaitingEnd, State::None, Answer::NoEnd}})},
        SessionCase{"AClosedEditorIsNoLongerHeldNorShown",
                    Opened({{Input::EditorClosed, State::WaitingEnd},
                            {Input::CloseWithWindowInactive, State::WaitingEnd, Answer::Closes},
                            {Input::ViewFocused, State::WaitingEnd, Answer::NoEditor},
                            {Input::Drop, State::None, Answer::NoEditor}})},
        SessionCase{"StepsOutOfTurnChangeNothing",
                    {{Input::Opened, State::None},
                     {Input::EditorClosed, State::None},
                     {Input::BeginEnding, State::None},
                     {Input::HoldRefused, State::None},
                     {Input::CloseRequested, State::None, Answer::Closes},
                     {Input::BeginOpening, State::Opening},
                     {Input::EditorClosed, State::Opening},
                     {Input::BeginEnding, State::Opening},
                     {Input::Opened, State::Open},
                     {Input::OpenFailed, State::Open},
                     {Input::EndStepReturned, State::Open},
                     {Input::DropWaitingEnd, State::Open}}},
        // Its row gone while its item stays (a collapse), the item view deletes the editor itself.
        SessionCase{"AnEditorTheViewDestroysLeavesTheEditWithoutAnEditor",
                    Opened({{Input::EditorDestroyedByTheView, State::Open},
                            {Input::Drop, State::None, Answer::NoEditor}})}),
    [](const auto& info) { return info.param.name; });

}  // namespace
