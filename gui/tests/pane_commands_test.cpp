/*
 * Checks which Edit and Help commands are enabled, and what they do, as the shown pane, its
 * selection and the keyboard focus change. The command tests open a workspace, bring up a pane
 * through the fixture, select rows and then ask for a command's state or run it. The edit control
 * tests place a Qt edit widget in the main window, focus it and look at Cut, Copy and Paste. The
 * clipboard is shared by the whole process, so tests that depend on its content set it first.
 */
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/frame/CommandIds.h"
#include "gui/panes/FlexListView.h"
#include "pane_fixture.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

// OneUnlockable selects the same single row as One, but that row's setting has had its Lockeable
// flag taken away.
enum class Selection { None, One, Two, OneUnlockable };

// A pane and a selection, followed by the expected state of Lock, Hide, Prompt and Edit Value, the
// string id of the Restore Defaults text and the help topic asked for.
struct CommandCase {
  const char* name;
  int itemType;
  Selection selection;
  bool lock, hide, prompt, editValue;
  int restoreText;
  int helpTopic;
};

class CommandStateTest : public PaneFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandStateTest, ThePaneShownAndItsSelectionEnableTheCommands) {
  const CommandCase& c = GetParam();
  QrnRightView& view = open(Release::ModulesWithLogo, SUB_SYS_MASK_OFFERED);
  // The setup pane goes through its own helper, which picks a group in it; the other panes are
  // reached by their item type alone.
  if (c.itemType == WRAPPER_CMOS_MENU_ITEM)
    selectSetupGroup();
  else
    select(c.itemType);
  ListPane& pane = *view.shownPane();
  if (c.itemType == WRAPPER_CMOS_MENU_ITEM) {
    // Both rows are made lockable and hideable first, so the expected states depend on the
    // selection and not on what the release's settings happen to allow. The group needs at least
    // two rows for this.
    for (int row : {0, 1}) {
      CComPtr<ISettingNode> setting = setupPane().SettingOf(pane.ItemAtRow(row));
      ASSERT_TRUE(SUCCEEDED(setting->put_Lockeable(VARIANT_TRUE)));
      ASSERT_TRUE(SUCCEEDED(setting->put_Hideable(VARIANT_TRUE)));
    }
    if (c.selection == Selection::OneUnlockable) {
      // Hideable stays set on this row, which is why the matching case expects Lock grey and Hide
      // enabled.
      ASSERT_TRUE(SUCCEEDED(setupPane().SettingOf(pane.ItemAtRow(0))->put_Lockeable(VARIANT_FALSE)));
    }
  }
  switch (c.selection) {
    case Selection::None:
      // Clears the selection explicitly, so the case does not rely on the pane opening with
      // nothing selected.
      selectRows(pane, {});
      break;
    case Selection::One:
    case Selection::OneUnlockable:
      selectRows(pane, {0});
      break;
    case Selection::Two:
      selectRows(pane, {0, 1});
      break;
  }
  EXPECT_EQ(enabled(ID_EDIT_LOCK), c.lock);
  // Lock, Hide and Prompt each have a second id ending in _TB, which has to agree with the first
  // in every case.
  EXPECT_EQ(enabled(ID_EDIT_LOCK_TB), c.lock);
  EXPECT_EQ(enabled(ID_EDIT_HIDE), c.hide);
  EXPECT_EQ(enabled(ID_EDIT_HIDE_TB), c.hide);
  EXPECT_EQ(enabled(ID_EDIT_PROMPT), c.prompt);
  EXPECT_EQ(enabled(ID_EDIT_PROMPT_TB), c.prompt);
  EXPECT_EQ(enabled(ID_EDIT_VALUE), c.editValue);
  // These three are expected to be enabled for every pane and selection in the table, so they have
  // no column in it.
  EXPECT_TRUE(enabled(ID_EDIT_SELECT_ALL));
  EXPECT_TRUE(enabled(ID_EDIT_CLEAR_LOCK_HIDE));
  EXPECT_TRUE(enabled(ID_EDIT_RESTORE_DEFAULTS));
  // The string table keeps the shortcut after a tab, while the action's text has none. Section 0
  // turns "Restore All &Defaults\tCtrl+D" into "Restore All &Defaults".
  EXPECT_EQ(window().action(ID_EDIT_RESTORE_DEFAULTS)->text(),
            loadString(c.restoreText).section(QLatin1Char('\t'), 0, 0));
  run(ID_HELP_TOPICS);
  // Stops the test here if no topic was recorded, since back() on an empty container is undefined.
  ASSERT_FALSE(help.topics.empty());
  EXPECT_EQ(help.topics.back(), c.helpTopic);
}

// On the setup pane one row allows Edit Value and two rows do not, while Lock and Hide stay
// enabled for both. Prompt is expected on the SMBIOS pane alone, and there with nothing selected.
INSTANTIATE_TEST_SUITE_P(
    Panes, CommandStateTest,
    ::testing::Values(CommandCase{"MySystemNothingSelected", WRAPPER_MY_SYSTEM_MENU_ITEM, Selection::None,
                                  false, false, false, false, IDS_RESTORE_ALL_DEFAULTS, 1},
                      CommandCase{"MySystemOneRow", WRAPPER_MY_SYSTEM_MENU_ITEM, Selection::One, false, false,
                                  false, false, IDS_RESTORE_ALL_DEFAULTS, 1},
                      CommandCase{"SetupNothingSelected", WRAPPER_CMOS_MENU_ITEM, Selection::None, false,
                                  false, false, false, IDS_RESTORE_SETUP_DEFAULTS, 2},
                      CommandCase{"SetupOneRow", WRAPPER_CMOS_MENU_ITEM, Selection::One, true, true, false,
                                  true, IDS_RESTORE_SETUP_DEFAULTS, 2},
                      CommandCase{"SetupTwoRows", WRAPPER_CMOS_MENU_ITEM, Selection::Two, true, true, false,
                                  false, IDS_RESTORE_SETUP_DEFAULTS, 2},
                      CommandCase{"SetupOneThatCannotBeLocked", WRAPPER_CMOS_MENU_ITEM,
                                  Selection::OneUnlockable, false, true, false, true,
                                  IDS_RESTORE_SETUP_DEFAULTS, 2},
                      CommandCase{"Smbios", WRAPPER_SMBIOS_MENU_ITEM, Selection::None, false, false, true,
                                  false, IDS_RESTORE_ALL_DEFAULTS, 3},
                      CommandCase{"FanControl", WRAPPER_THERM_MENU_ITEM, Selection::None, false, false, false,
                                  false, IDS_RESTORE_THERMAL_DEFAULTS, 1},
                      CommandCase{"Modules", WRAPPER_FLEX_MENU_ITEM, Selection::None, false, false, false,
                                  false, IDS_RESTORE_FLEX_DEFAULTS, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the full strings, shortcut included. The state test takes its expected text from the same
// table and would not notice a wrong entry.
TEST_F(PaneFixture, RestoreTextsAreTheStringTables) {
  EXPECT_EQ(loadString(IDS_RESTORE_SETUP_DEFAULTS),
            QStringLiteral("Restore BIOS Settings &Defaults\tCtrl+D"));
  EXPECT_EQ(loadString(IDS_RESTORE_THERMAL_DEFAULTS),
            QString::fromUtf16(u"Restore Tavix® Zephrane &Defaults\tCtrl+D"));
  EXPECT_EQ(loadString(IDS_RESTORE_FLEX_DEFAULTS), QStringLiteral("Restore Flex Modules &Defaults\tCtrl+D"));
  EXPECT_EQ(loadString(IDS_RESTORE_ALL_DEFAULTS), QStringLiteral("Restore All &Defaults\tCtrl+D"));
}

TEST_F(PaneFixture, EditValueOnTheModulesPaneIsGreyWhateverIsSelected) {
  QrnRightView& view = open(Release::ModulesWithLogo, SUB_SYS_MASK_OFFERED);
  select(WRAPPER_FLEX_MENU_ITEM);
  // The row is selected only if the pane has one; with an empty pane the check still holds for no
  // selection.
  if (view.modulesPane()->RowCount() > 0) selectRows(*view.modulesPane(), {0});
  EXPECT_FALSE(enabled(ID_EDIT_VALUE));
}

TEST_F(PaneFixture, MarkAllIsEnabledWhileAnythingNeedsReviewAndGreyAfterwards) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_OFFERED);
  selectSetupGroup();
  // Brings the workspace to a state with nothing left to review, whether or not it opened with
  // marks, so that each later change of the command has one known cause.
  if (enabled(ID_EDIT_MARK_REVIEWED)) run(ID_EDIT_MARK_REVIEWED);
  EXPECT_FALSE(enabled(ID_EDIT_MARK_REVIEWED));
  ASSERT_TRUE(SUCCEEDED(allSettings().front()->put_NeedsReview(VARIANT_TRUE)));
  EXPECT_TRUE(enabled(ID_EDIT_MARK_REVIEWED));
  run(ID_EDIT_MARK_REVIEWED);
  EXPECT_FALSE(enabled(ID_EDIT_MARK_REVIEWED));
  // A fan setting counts through its Bolded flag, where a setup setting counts through
  // NeedsReview; either one alone enables the command.
  ASSERT_TRUE(SUCCEEDED(allFanSettings().front()->put_Bolded(VARIANT_TRUE)));
  EXPECT_TRUE(enabled(ID_EDIT_MARK_REVIEWED));
}

TEST_F(PaneFixture, WithoutTheRightViewLockAndHideAreGrey) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  selectSetupGroup();
  selectRows(setupPane(), {0});
  ASSERT_TRUE(SUCCEEDED(setupPane().SettingOf(setupPane().ItemAtRow(0))->put_Lockeable(VARIANT_TRUE)));
  // Proves that Lock was enabled just before the close, so the grey state below comes from the
  // closed workspace.
  ASSERT_TRUE(enabled(ID_EDIT_LOCK));
  // With the modified flag cleared, the close has no change to ask about; no question is announced
  // in this test.
  app->document()->setModified(false);
  ASSERT_TRUE(app->closeAllWorkspaces());
  EXPECT_FALSE(enabled(ID_EDIT_LOCK));
  EXPECT_FALSE(enabled(ID_EDIT_HIDE));
  EXPECT_FALSE(enabled(ID_EDIT_RESTORE_DEFAULTS));
  // With no pane to choose the wording, the text falls back to the one for all defaults.
  EXPECT_EQ(window().action(ID_EDIT_RESTORE_DEFAULTS)->text(), QStringLiteral("Restore All &Defaults"));
  // Help stays the application's.
  EXPECT_TRUE(enabled(ID_HELP_TOPICS));
  EXPECT_TRUE(enabled(ID_HELP_FEEDBACK));
  run(ID_HELP_TOPICS);
  EXPECT_EQ(help.topics.back(), HELP_CONTEXT_GENERAL);
}

TEST_F(PaneFixture, SendFeedbackAsksForTopicSix) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  run(ID_HELP_FEEDBACK);
  ASSERT_FALSE(help.topics.empty());
  EXPECT_EQ(help.topics.back(), HELP_CONTEXT_FEEDBACK);
}

TEST_F(PaneFixture, SelectAllSelectsEveryRowOfTheShownPaneAndFocusesIt) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  selectSetupGroup();
  // Puts the focus on the tree first, so the last check shows that the command itself moved it to
  // the pane.
  tree().setFocus();
  run(ID_EDIT_SELECT_ALL);
  EXPECT_EQ(setupPane().SelectedCount(), setupPane().RowCount());
  EXPECT_TRUE(setupPane().View()->hasFocus());
}

// Cut, Copy and Paste.

enum class EditKind { Line, PlainText, Text };

// The three inputs (selection, read-only, text on the clipboard) come before the two results: one
// shared by Cut and Copy, one for Paste.
struct EditCase {
  const char* name;
  EditKind kind;
  bool selected;
  bool readOnly;
  bool clipboardText;
  bool cutCopy;
  bool paste;
};

class EditCommandTest : public PaneFixture, public ::testing::WithParamInterface<EditCase> {};

// The widget belongs to the parent it is given, though the test deletes it earlier. The three
// classes have no common base that offers these calls, so each kind is built in its own branch.
QWidget* makeEdit(EditKind kind, QWidget* parent, bool selected, bool readOnly) {
  switch (kind) {
    case EditKind::Line: {
      auto* edit = new QLineEdit(QStringLiteral("abc"), parent);
      edit->setReadOnly(readOnly);
      if (selected)
        edit->selectAll();
      else
        edit->deselect();
      return edit;
    }
    case EditKind::PlainText: {
      auto* edit = new QPlainTextEdit(QStringLiteral("abc"), parent);
      edit->setReadOnly(readOnly);
      if (selected) edit->selectAll();
      return edit;
    }
    case EditKind::Text: {
      auto* edit = new QTextEdit(parent);
      edit->setPlainText(QStringLiteral("abc"));
      edit->setReadOnly(readOnly);
      if (selected) edit->selectAll();
      return edit;
    }
  }
  return nullptr;
}

TEST_P(EditCommandTest, AFocusedEditControlEnablesCutCopyAndPaste) {
  const EditCase& c = GetParam();
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  // Both branches set the clipboard, because text left by an earlier test would otherwise enable
  // Paste in the NoClipboardText case.
  if (c.clipboardText)
    QApplication::clipboard()->setText(QStringLiteral("xyz"));
  else
    QApplication::clipboard()->clear();
  QWidget* edit = makeEdit(c.kind, &window(), c.selected, c.readOnly);
  edit->show();
  edit->setFocus();
  // A widget that did not get the focus would make the checks below look at some other control, so
  // the test stops here in that case.
  ASSERT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(enabled(ID_EDIT_CUT), c.cutCopy);
  EXPECT_EQ(enabled(ID_EDIT_COPY), c.cutCopy);
  EXPECT_EQ(enabled(ID_EDIT_PASTE), c.paste);
  delete edit;
}

// A read-only line edit with a selection still expects Cut and Copy enabled and only Paste grey.
// In the read-only text edit nothing is selected, so all three are grey.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditCommandTest,
    ::testing::Values(EditCase{"SelectionAndClipboard", EditKind::Line, true, false, true, true, true},
                      EditCase{"NoSelection", EditKind::Line, false, false, true, false, true},
                      EditCase{"NoClipboardText", EditKind::Line, true, false, false, true, false},
                      EditCase{"ReadOnly", EditKind::Line, true, true, true, true, false},
                      EditCase{"PlainTextEdit", EditKind::PlainText, true, false, true, true, true},
                      EditCase{"ReadOnlyTextEdit", EditKind::Text, false, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaneFixture, CutCopyAndPasteActOnTheFocusedLineEdit) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  auto* edit = new QLineEdit(QStringLiteral("hello"), &window());
  edit->show();
  edit->setFocus();
  edit->setSelection(0, 2);
  run(ID_EDIT_COPY);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("he"));
  // The selection is set again so that Cut does not depend on what Copy left selected. Cutting
  // "he" from "hello" leaves "llo", and pasting at position 3, the end, gives "llohe".
  edit->setSelection(0, 2);
  run(ID_EDIT_CUT);
  EXPECT_EQ(edit->text(), QStringLiteral("llo"));
  edit->setCursorPosition(3);
  run(ID_EDIT_PASTE);
  EXPECT_EQ(edit->text(), QStringLiteral("llohe"));
  delete edit;
}

TEST_F(PaneFixture, ThePaneHavingTheFocusGreysCutCopyAndPaste) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  // With text on the clipboard, a grey Paste can only come from the pane having the focus and not
  // from an empty clipboard.
  QApplication::clipboard()->setText(QStringLiteral("xyz"));
  selectSetupGroup();
  setupPane().View()->setFocus();
  EXPECT_FALSE(enabled(ID_EDIT_CUT));
  EXPECT_FALSE(enabled(ID_EDIT_COPY));
  EXPECT_FALSE(enabled(ID_EDIT_PASTE));
}

}  // namespace
}  // namespace gui_test
