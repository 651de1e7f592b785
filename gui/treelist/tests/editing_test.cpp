// In-place editing: each editor kind ended by Enter, Escape or the focus moving
// away, against the cell's text and the end hook's argument; the choice list's
// preselection; edits that must not open; the begin hook cancelling.

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/treelist/tests/TreeListFixture.h"

namespace {

// A pane-like control that records its begin and end steps.
class RecordingCtrl : public CTreeListCtrl {
 public:
  // The count and the CanEditAtPoint answer are recorded before cancelBegin is looked at, so a
  // cancelled edit still leaves both behind. A test can therefore set cancelBegin to learn what
  // the control would allow without an editor opening. The base class runs last, and only for an
  // edit that is not cancelled.
  bool OnBeginCellEdit(const TreeCellEdit& edit) override {
    ++begins;
    canEditSeen = CanEditAtPoint(edit);
    if (cancelBegin) return false;
    return CTreeListCtrl::OnBeginCellEdit(edit);
  }
  // The edit is recorded first, so a refused end counts in ends as well: one refusal followed by
  // one accepted value leaves two entries. Storing the text is the base class's work, so returning
  // false before calling it leaves the cell as it was.
  bool OnEndCellEdit(const TreeCellEdit& edit) override {
    ends.push_back(edit);
    // Runs while the hook has not answered yet, so a focus change made here reaches the editor in
    // the middle of its own end step.
    if (duringEnd) duringEnd();
    if (refuseEnd) return false;
    return CTreeListCtrl::OnEndCellEdit(edit);
  }
  int begins = 0;
  bool canEditSeen = false;
  bool cancelBegin = false;
  bool refuseEnd = false;
  std::function<void()> duringEnd;  // what the end step does besides storing, a box for one
  std::vector<TreeCellEdit> ends;
};

class EditingTest : public TreeListFixture {
 protected:
  void SetUp() override {
    EnsureApp();
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 300);
    // The place the focus goes when a test moves it away from the editor. It starts at y 270,
    // below the control, which ends at 260, so the two do not overlap.
    other_ = new QLineEdit(window_.get());
    other_->setGeometry(0, 270, 400, 24);
    // recorder_ and ctrl_ point to the same object: ctrl_ serves the inherited helpers, recorder_
    // gives access to the flags and records.
    recorder_ = new RecordingCtrl();
    ctrl_ = recorder_;
    ASSERT_TRUE(ctrl_->Create(kPaneTreeStyle, QRect(0, 0, 400, 260), window_.get(), 130, kPaneExtendedStyle));
    // With column 0 at zero width, only columns 1 and 2 take up room. Column 1 is made read-only
    // below, which leaves column 2 as the one the tests edit.
    ctrl_->SetColumnWidth(0, 0);
    ctrl_->AddColumn(1, {"Name", 120, LVCFMT_LEFT, -1});
    ctrl_->AddColumn(2, {"Value", 160, LVCFMT_LEFT, -1});
    for (int i = 0; i < 4; ++i) {
      HTREEITEM item = ctrl_->AddItem(QString("Row %1").arg(i));
      ctrl_->SetCell(item, 1, OX_SUBITEM_TEXT, QString("Row %1").arg(i));
      ctrl_->SetCellReadOnly(item, 1);
      items_.push_back(item);
    }
    window_->show();
    window_->activateWindow();
    // Keyboard focus only takes effect in an active window, so the focus-driven endings depend on
    // this wait. A fatal failure here makes the test framework skip the test body.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ctrl_->setFocus();
  }

  // Asks the view afresh on each call, so it turns null as soon as the editor closes, even while
  // that edit's end step is still queued.
  QWidget* Editor() const { return View()->ActiveEditor(); }

  // The edit box of the item's column 2 (which held "old") held open on "refused" by an end step
  // that refused it, its box taking the focus as a box does; null when it is not held so.
  QLineEdit* HeldOnARefusedValue(HTREEITEM item) {
    ctrl_->SetCell(item, 2, OX_SUBITEM_TEXT, "old");
    if (!ctrl_->BeginCellEdit(item, 2)) return nullptr;
    auto* edit = qobject_cast<QLineEdit*>(Editor());
    if (!edit) return nullptr;
    edit->setText("refused");
    // Stays set when the helper returns, so later end steps are refused too until a test clears
    // it, as TakeHeldEdit does.
    recorder_->refuseEnd = true;
    // Moving the focus is what normally closes an editor, so this checks that a running end step
    // keeps its editor open against it.
    recorder_->duringEnd = [this] { other_->setFocus(); };
    const bool taken = ctrl_->EndOpenEdit();
    // Cleared before the events run, so that a later end step does not take the focus away from
    // the editor again.
    recorder_->duringEnd = nullptr;
    Settle();
    // The order matters: the pointer is compared with the view's current editor before hasFocus()
    // is called on it, so an editor that has gone is not dereferenced. The focus check shows that
    // the keyboard came back from other_.
    return !taken && Editor() == edit && edit->hasFocus() ? edit : nullptr;
  }
  // Ends the held edit with a value the end step takes.
  void TakeHeldEdit(QLineEdit* edit, HTREEITEM item) {
    // The refusal has to be lifted first, or EndOpenEdit would answer false and leave the editor
    // open. The call adds one more entry to ends, and the caller should not use edit afterwards,
    // since the view no longer shows it.
    recorder_->refuseEnd = false;
    edit->setText("taken");
    EXPECT_TRUE(ctrl_->EndOpenEdit());
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(ctrl_->GetCellText(item, 2), "taken");
  }

  // Lets queued end steps run.
  static void Settle() {
    // Several passes, so that work queued while one pass runs gets its turn in a later one.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  RecordingCtrl* recorder_ = nullptr;
};

enum class Ending { Enter, Escape, FocusAway };

struct EditCase {
  std::string name;
  int kind;
  QStringList choices;
  QString before;
  Ending ending;
  std::optional<QString> ended;  // the end hook's text; none when cancelled
  QString after;                 // the cell's text afterwards
};

// The test framework finds this by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// EditingTest is a plain fixture that TEST_F cases use too, so the parameter is mixed in through
// WithParamInterface rather than by a second fixture base.
class EditorEndingTest : public EditingTest, public ::testing::WithParamInterface<EditCase> {};

// Puts a new value into whichever editor is open.
void ChangeEditorValue(QWidget* editor) {
  // A null editor matches none of the casts and is left alone. The text is selected first so that
  // typing replaces it: "old" becomes "typed", not "oldtyped".
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->selectAll();
    QTest::keyClicks(edit, "typed");
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // The last entry differs from the one the cases start on: with kChoices the index goes from 1,
    // "Enabled", to 2, "Auto".
    combo->setCurrentIndex(combo->count() - 1);
  } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
    // The fourth of March, which the cases expect back as "03/04/2026", month first.
    date->setDate(QDate(2026, 3, 4));
  }
}

// The case's editor opened on the item's column 2, which holds the case's text before.
void OpenCaseEditor(CTreeListCtrl& ctrl, HTREEITEM item, const EditCase& c) {
  ctrl.SetCell(item, 2, OX_SUBITEM_TEXT, c.before);
  // A failed ASSERT only returns from this function, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well. The cell's text is set before the editor opens
  // because the editor takes its starting value from it.
  ASSERT_TRUE(ctrl.SetCellEditor(item, c.kind, c.choices, 2));
  ASSERT_TRUE(ctrl.BeginCellEdit(item, 2));
}

TEST_P(EditorEndingTest, EndingDecidesTheStoredTextAndTheHookArgument) {
  const EditCase& c = GetParam();
  HTREEITEM item = items_[1];
  ASSERT_NO_FATAL_FAILURE(OpenCaseEditor(*ctrl_, item, c));
  QWidget* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(recorder_->canEditSeen);
  EXPECT_EQ(View()->EditingColumn(), 2);
  ChangeEditorValue(editor);
  switch (c.ending) {
    case Ending::Enter:
      QTest::keyClick(editor, Qt::Key_Return);
      break;
    case Ending::Escape:
      QTest::keyClick(editor, Qt::Key_Escape);
      break;
    case Ending::FocusAway:
      // No key reaches the editor here; losing the focus alone must make it hand over its value
      // and close.
      other_->setFocus();
      break;
  }
  // The end step runs queued, after the editor has closed.
  EXPECT_TRUE(recorder_->ends.empty());
  Settle();
  EXPECT_EQ(Editor(), nullptr);
  // One entry is expected for Escape too: a cancelled edit still runs the end hook, and only the
  // absent text tells it apart from a stored one.
  ASSERT_EQ(recorder_->ends.size(), 1u);
  const TreeCellEdit& ended = recorder_->ends[0];
  EXPECT_EQ(ended.item, item);
  EXPECT_EQ(ended.row, 1);
  EXPECT_EQ(ended.column, 2);
  EXPECT_EQ(ended.text, c.ended);
  EXPECT_EQ(ctrl_->GetCellText(item, 2), c.after);
  EXPECT_EQ(View()->EditingColumn(), -1);
}

const QStringList kChoices{"Disabled", "Enabled", "Auto"};

// Ending the open edit from outside, as a command on the items does before it reads them.
class EndOpenEditTest : public EditingTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EndOpenEditTest, StoresTheShownValueAtOnceAndClosesTheEditor) {
  const EditCase& c = GetParam();
  HTREEITEM item = items_[1];
  ASSERT_NO_FATAL_FAILURE(OpenCaseEditor(*ctrl_, item, c));
  ChangeEditorValue(Editor());
  // No events are processed between this call and the checks below, so the hook must have run and
  // the cell must have been written inside the call itself.
  EXPECT_TRUE(ctrl_->EndOpenEdit());
  EXPECT_EQ(Editor(), nullptr);
  ASSERT_EQ(recorder_->ends.size(), 1u);
  EXPECT_EQ(recorder_->ends[0].item, item);
  EXPECT_EQ(recorder_->ends[0].column, 2);
  EXPECT_EQ(recorder_->ends[0].text, c.ended);
  EXPECT_EQ(ctrl_->GetCellText(item, 2), c.after);
  EXPECT_EQ(View()->EditingColumn(), -1);
  // The editor's own ending does not come after.
  Settle();
  EXPECT_EQ(recorder_->ends.size(), 1u);
  // With no edit open the answer is still true and the hook does not run, so a caller can read
  // true as leave to go on whether or not there was something to end.
  EXPECT_TRUE(ctrl_->EndOpenEdit());
  EXPECT_EQ(recorder_->ends.size(), 1u);
}

// These cases are ended by EndOpenEdit and not by a key or the focus, so their Ending value has no
// bearing on the result.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EndOpenEditTest,
    ::testing::Values(
        EditCase{"EditBox", OXET_EDIT, {}, "old", Ending::Enter, "typed", "typed"},
        EditCase{"Choice", OXET_COMBO, kChoices, "Enabled", Ending::Enter, "Auto", "Auto"},
        EditCase{"Date", OXET_CALENDAR, {}, "01/02/2025", Ending::Enter, "03/04/2026", "03/04/2026"}),
    [](const auto& info) { return info.param.name; });

TEST_F(EditingTest, ARefusedValueKeepsTheEditorOpenOnItEvenWhenABoxTakesTheFocus) {
  HTREEITEM item = items_[2];
  QLineEdit* edit = HeldOnARefusedValue(item);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "refused");
  EXPECT_EQ(ctrl_->GetCellText(item, 2), "old");
  // Just the refused end. The focus moving to the other box and back queued no second one.
  EXPECT_EQ(recorder_->ends.size(), 1u);
  EXPECT_EQ(View()->EditingColumn(), 2);
  // Taken the next time, the edit ends as any other.
  TakeHeldEdit(edit, item);
}

// The editor held on a refused value loses the focus when its window does (another window comes to
// the front, or none is active for a moment as a box closes): it stays open on the value, no end step
// runs, and it has the keyboard again once its window is back.
TEST_F(EditingTest, AHeldEditorOutlastsItsWindowGoingInactiveAndGetsTheKeyboardBack) {
  HTREEITEM item = items_[2];
  QLineEdit* edit = HeldOnARefusedValue(item);
  ASSERT_NE(edit, nullptr);
  QWidget front;
  front.resize(100, 100);
  front.show();
  front.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&front));
  // Makes sure the held editor's window really lost its activity; otherwise the checks that follow
  // would pass without testing anything.
  ASSERT_FALSE(window_->isActiveWindow());
  Settle();
  EXPECT_EQ(Editor(), edit);
  EXPECT_EQ(edit->text(), "refused");
  EXPECT_EQ(recorder_->ends.size(), 1u);
  EXPECT_EQ(ctrl_->GetCellText(item, 2), "old");

  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  // The focus comes back through events that may arrive after the window is reported active, so
  // this waits for it instead of checking once.
  EXPECT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
  EXPECT_EQ(Editor(), edit);
  EXPECT_EQ(recorder_->ends.size(), 1u);
  TakeHeldEdit(edit, item);
}

// Escape on the editor held on a refused value cancels the edit: the cell keeps its text and the
// end step gets no text, whatever the refused end handed over.
TEST_F(EditingTest, EscapeOnAHeldEditorCancelsTheEdit) {
  HTREEITEM item = items_[2];
  QLineEdit* edit = HeldOnARefusedValue(item);
  ASSERT_NE(edit, nullptr);
  // refuseEnd is still set here, so the hook answers false to the cancelled end as well. The
  // editor closes all the same: a refusal holds an editor open on a value, not on a cancelled
  // edit.
  QTest::keyClick(edit, Qt::Key_Escape);
  Settle();
  EXPECT_EQ(Editor(), nullptr);
  ASSERT_EQ(recorder_->ends.size(), 2u);
  EXPECT_EQ(recorder_->ends[1].text, std::nullopt);
  EXPECT_EQ(ctrl_->GetCellText(item, 2), "old");
}

TEST_F(EditingTest, AnEndStepStillWaitingRunsOnceWhenTheEditIsEndedFromOutside) {
  HTREEITEM item = items_[0];
  ctrl_->SetCell(item, 2, OX_SUBITEM_TEXT, "old");
  ASSERT_TRUE(ctrl_->BeginCellEdit(item, 2));
  qobject_cast<QLineEdit*>(Editor())->setText("typed");
  // Leaves the edit between its two halves: the editor closes at once, while its end step stays in
  // the queue. The two asserts below pin down that state before EndOpenEdit is called.
  other_->setFocus();
  ASSERT_EQ(Editor(), nullptr);
  ASSERT_TRUE(recorder_->ends.empty());
  EXPECT_TRUE(ctrl_->EndOpenEdit());
  ASSERT_EQ(recorder_->ends.size(), 1u);
  EXPECT_EQ(ctrl_->GetCellText(item, 2), "typed");
  // The queued call still arrives, but EndOpenEdit has already used up the waiting step, so the
  // count must stay at one.
  Settle();
  EXPECT_EQ(recorder_->ends.size(), 1u);
}

TEST_F(EditingTest, AnEditWhoseItemGoesEndsWithoutAnEndStep) {
  ctrl_->SetCell(items_[0], 2, OX_SUBITEM_TEXT, "old");
  ctrl_->SetCell(items_[1], 2, OX_SUBITEM_TEXT, "old");
  // An edit whose end step still waits when its item goes.
  ASSERT_TRUE(ctrl_->BeginCellEdit(items_[0], 2));
  other_->setFocus();
  ASSERT_EQ(Editor(), nullptr);
  // The waiting end step holds the handle of this item, so it has to be dropped with the item and
  // not run later for a row that is gone.
  EXPECT_TRUE(ctrl_->RemoveItem(items_[0]));
  Settle();
  EXPECT_TRUE(recorder_->ends.empty());
  // An editor still open when every item goes.
  ASSERT_TRUE(ctrl_->BeginCellEdit(items_[1], 2));
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(ctrl_->RemoveAllItems());
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(View()->EditingColumn(), -1);
  EXPECT_TRUE(ctrl_->EndOpenEdit());
  Settle();
  EXPECT_TRUE(recorder_->ends.empty());
}

// Each of the three editor kinds with each of the three endings. Losing the focus stores the value
// just as Enter does; Escape passes no text and the cell keeps what it had.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EditorEndingTest,
    ::testing::Values(
        EditCase{"EditBoxEnter", OXET_EDIT, {}, "old", Ending::Enter, "typed", "typed"},
        EditCase{"EditBoxEscape", OXET_EDIT, {}, "old", Ending::Escape, std::nullopt, "old"},
        EditCase{"EditBoxFocusAway", OXET_EDIT, {}, "old", Ending::FocusAway, "typed", "typed"},
        EditCase{"ChoiceEnter", OXET_COMBO, kChoices, "Enabled", Ending::Enter, "Auto", "Auto"},
        EditCase{"ChoiceEscape", OXET_COMBO, kChoices, "Enabled", Ending::Escape, std::nullopt, "Enabled"},
        EditCase{"ChoiceFocusAway", OXET_COMBO, kChoices, "Enabled", Ending::FocusAway, "Auto", "Auto"},
        EditCase{"DateEnter", OXET_CALENDAR, {}, "01/02/2025", Ending::Enter, "03/04/2026", "03/04/2026"},
        EditCase{"DateEscape", OXET_CALENDAR, {}, "01/02/2025", Ending::Escape, std::nullopt, "01/02/2025"},
        EditCase{
            "DateFocusAway", OXET_CALENDAR, {}, "01/02/2025", Ending::FocusAway, "03/04/2026", "03/04/2026"}),
    [](const auto& info) { return info.param.name; });

struct PreselectCase {
  std::string name;
  QString cellText;
  int expected;
};

void PrintTo(const PreselectCase& c, std::ostream* os) { *os << c.name; }

class ChoicePreselectTest : public EditingTest, public ::testing::WithParamInterface<PreselectCase> {};

// The match ignores case and the first hit wins: "enabled" begins both "Enabled*" at index 1 and
// "enabled later" at index 3, and 1 is expected. Text that matches nothing gives -1, an empty
// selection, rather than falling back to the first entry.
TEST_P(ChoicePreselectTest, TheEntryStartingWithTheCellTextIsSelected) {
  HTREEITEM item = items_[2];
  ctrl_->SetCell(item, 2, OX_SUBITEM_TEXT, GetParam().cellText);
  ctrl_->SetCellEditor(item, OXET_COMBO, {"Disabled", "Enabled*", "Auto", "enabled later"}, 2);
  ASSERT_TRUE(ctrl_->BeginCellEdit(item, 2));
  auto* combo = qobject_cast<QComboBox*>(Editor());
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->isEditable());
  EXPECT_EQ(combo->maxVisibleItems(), 5);
  EXPECT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(1), "Enabled*");
  EXPECT_EQ(combo->currentIndex(), GetParam().expected);
  QTest::keyClick(combo, Qt::Key_Escape);
  Settle();
}

INSTANTIATE_TEST_SUITE_P(Prefixes, ChoicePreselectTest,
                         ::testing::Values(PreselectCase{"ExactText", "Auto", 2},
                                           PreselectCase{"PrefixInAnotherCase", "enabled", 1},
                                           PreselectCase{"NoMatch", "Other", -1}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EditingTest, EditBoxLiesOverTheCellTextAreaWithTheCellText) {
  ctrl_->SetCell(items_[0], 2, OX_SUBITEM_TEXT, "text");
  ASSERT_TRUE(ctrl_->BeginCellEdit(items_[0], 2));
  auto* edit = qobject_cast<QLineEdit*>(Editor());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "text");
  EXPECT_EQ(edit->geometry(), View()->CellTextArea(items_[0], 0, 2));
  // The click point is the middle of the cell.
  const QRect cell = View()->ColumnRect(0, 2);
  // QRect::right() is the last pixel inside, hence the added 1: a cell 160 wide starting at x 120
  // has right() 279, and (120 + 279 + 1) / 2 gives 200. No mouse was used, so the click point has
  // to come from the cell.
  EXPECT_EQ(View()->ClickPoint(),
            QPoint((cell.left() + cell.right() + 1) / 2, cell.top() + cell.height() / 2));
  QTest::keyClick(edit, Qt::Key_Escape);
  Settle();
}

struct NoEditCase {
  std::string name;
  int kind;
  bool disabled;
  int column;
  bool cancelInHook;
};

void PrintTo(const NoEditCase& c, std::ostream* os) { *os << c.name; }

class NoEditorTest : public EditingTest, public ::testing::WithParamInterface<NoEditCase> {};

TEST_P(NoEditorTest, OpensNothingAndEndsNothing) {
  const NoEditCase& c = GetParam();
  HTREEITEM item = items_[1];
  ctrl_->SetCell(item, 2, OX_SUBITEM_TEXT, "text");
  ctrl_->SetCellEditor(item, c.kind, {}, 2);
  ctrl_->DisableItem(item, c.disabled);
  recorder_->cancelBegin = c.cancelInHook;
  ctrl_->BeginCellEdit(item, c.column);
  // Gives an editor or end step that was merely queued the chance to show up before the checks.
  Settle();
  EXPECT_EQ(Editor(), nullptr);
  // Looks for the widget by its object name as well, which catches an editor that was created but
  // that the view does not report as active.
  EXPECT_EQ(View()->viewport()->findChild<QWidget*>("cellEditor"), nullptr);
  EXPECT_TRUE(recorder_->ends.empty());
  EXPECT_EQ(ctrl_->GetCellText(item, 2), "text");
}

INSTANTIATE_TEST_SUITE_P(Cases, NoEditorTest,
                         ::testing::Values(NoEditCase{"ReadOnlyCell", OXET_NOEDIT, false, 2, false},
                                           NoEditCase{"DisabledItem", OXET_EDIT, true, 2, false},
                                           NoEditCase{"ColumnBeyondTheLast", OXET_EDIT, false, 5, false},
                                           NoEditCase{"CellWithoutContent", OXET_EDIT, false, 3, false},
                                           NoEditCase{"BeginHookCancels", OXET_EDIT, false, 2, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EditingTest, CanEditAtPointAnswersWithoutOpening) {
  ctrl_->SetCell(items_[1], 2, OX_SUBITEM_TEXT, "text");
  recorder_->cancelBegin = true;
  ctrl_->BeginCellEdit(items_[1], 2);
  EXPECT_TRUE(recorder_->canEditSeen);
  // The flag can only turn from true to false if the hook runs again, so this also shows that the
  // hook is called for a read-only cell.
  ctrl_->BeginCellEdit(items_[1], 1);  // read-only
  EXPECT_FALSE(recorder_->canEditSeen);
  EXPECT_EQ(Editor(), nullptr);
}

TEST_F(EditingTest, AnEditRequestedWhileOneIsOpenIsIgnored) {
  ctrl_->SetCell(items_[0], 2, OX_SUBITEM_TEXT, "first");
  ctrl_->SetCell(items_[2], 2, OX_SUBITEM_TEXT, "second");
  ASSERT_TRUE(ctrl_->BeginCellEdit(items_[0], 2));
  QWidget* first = Editor();
  ASSERT_NE(first, nullptr);
  ctrl_->BeginCellEdit(items_[2], 2);
  EXPECT_EQ(Editor(), first);
  EXPECT_EQ(View()->viewport()->findChildren<QWidget*>("cellEditor").size(), 1);
  // The single end that follows must belong to the first item, which shows that the ignored
  // request was not kept for later either.
  QTest::keyClick(first, Qt::Key_Return);
  Settle();
  ASSERT_EQ(recorder_->ends.size(), 1u);
  EXPECT_EQ(recorder_->ends[0].item, items_[0]);
}

TEST_F(EditingTest, ASecondClickOnTheFocusedSelectedRowEditsTheClickedCell) {
  ctrl_->SetCell(items_[2], 2, OX_SUBITEM_TEXT, "text");
  const QRect cell = View()->ColumnRect(2, 2);
  Click(cell.center());
  // The first click only selects and focuses the row. The edit timer starts on a click that finds
  // the row already in that state.
  EXPECT_FALSE(View()->LabelEditTimer()->isActive());
  Click(cell.center());
  ASSERT_TRUE(View()->LabelEditTimer()->isActive());
  // Fires the timer's signal directly, so the test does not have to wait out the interval.
  QMetaObject::invokeMethod(View()->LabelEditTimer(), "timeout");
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(View()->EditingColumn(), 2);
  QTest::keyClick(Editor(), Qt::Key_Escape);
  Settle();
}

TEST_F(EditingTest, ADoubleClickCancelsTheSecondClicksEdit) {
  ctrl_->SetCell(items_[2], 2, OX_SUBITEM_TEXT, "text");
  const QPoint point = View()->ColumnRect(2, 2).center();
  Click(point);
  Click(point);
  QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
  EXPECT_FALSE(View()->LabelEditTimer()->isActive());
  // Besides the stopped timer, this shows that the double click did not start an edit by itself.
  EXPECT_EQ(recorder_->begins, 0);
}

TEST_F(EditingTest, WithoutEditLabelsNothingStarts) {
  ctrl_->SetCell(items_[0], 2, OX_SUBITEM_TEXT, "text");
  // The first argument names the styles to remove, the second those to add. Without
  // TVS_EDITLABELS, BeginCellEdit answers false before it reaches the begin hook.
  ctrl_->ModifyTreeStyle(TVS_EDITLABELS, 0);
  EXPECT_FALSE(ctrl_->BeginCellEdit(items_[0], 2));
  EXPECT_EQ(recorder_->begins, 0);
}

TEST_F(EditingTest, AHookThatDoesNotStoreKeepsTheCellText) {
  struct Refusing : CTreeListCtrl {
    // Answering true means the value is taken, so the editor closes, but the text is written only
    // by the base class, which is not called here.
    bool OnEndCellEdit(const TreeCellEdit&) override { return true; }
  };
  auto* refusing = new Refusing();
  ASSERT_TRUE(
      refusing->Create(kPaneTreeStyle, QRect(0, 0, 300, 100), window_.get(), 131, kPaneExtendedStyle));
  refusing->AddColumn(1, {"Value", 100, LVCFMT_LEFT, -1});
  HTREEITEM item = refusing->AddItem("one");
  refusing->SetCell(item, 1, OX_SUBITEM_TEXT, "kept");
  ASSERT_TRUE(refusing->BeginCellEdit(item, 1));
  // Editor() asks the fixture's own control, so the editor of this second control is looked up by
  // its object name.
  auto* edit = refusing->View()->viewport()->findChild<QLineEdit*>("cellEditor");
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "changed");
  QTest::keyClick(edit, Qt::Key_Return);
  Settle();
  EXPECT_EQ(refusing->GetCellText(item, 1), "kept");
}

}  // namespace
