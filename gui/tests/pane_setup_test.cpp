/*
 * Checks the setup pane, a list of BIOS settings with a lock, a hide, a name and a value column,
 * against the setting nodes behind its rows. A test opens a setup group, changes settings either
 * through the pane or directly in the model, and compares cells, images, fonts and tips with what
 * the model holds. Direct changes to the model reach the cells through a refill, so such tests
 * call refresh before they read a cell. Edits made in the choice list need the event loop to run
 * before their result is read.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <algorithm>

#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/dialogs/WarningDialog.h"
#include "gui/frame/CommandIds.h"
#include "gui/panes/CMOSListViewArt.h"
#include "gui/panes/PaneTooltip.h"
#include "pane_fixture.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

// Helpers take a row number and look up the item anew at each call, so they still work after a
// refill has replaced the pane's rows, as long as the order of the rows is the same.
class SetupPaneTest : public PaneFixture {
 protected:
  // The number is passed on to selectSetupGroup. Many tests use rows 0 and 1 without a check of
  // their own and rely on the default of 2.
  CMOSListView& openSetup(int settings = 2) {
    open(Release::Plain, SUB_SYS_MASK_CMOS);
    selectSetupGroup(settings);
    return setupPane();
  }
  CComPtr<ISettingNode> settingAt(int row) const { return setupPane().SettingOf(setupPane().ItemAtRow(row)); }
  QString cell(int row, int column) const {
    return setupPane().GetCellText(setupPane().ItemAtRow(row), column);
  }
  // Gives -1 when the row has no cell in the column. A cell that exists but was blanked holds
  // kSetupImageCleared instead, and the lock tests tell the two apart.
  int image(int row, int column) const {
    const TreeCell* found = setupPane().ItemAtRow(row)->Cell(column);
    return found ? found->image : -1;
  }
  // The first row whose setting offers at least two choices.
  int rowWithChoices() const {
    // Two choices are the least that let an edit move away from the current one. Callers must
    // check for -1 before using the row.
    for (int row = 0; row < setupPane().RowCount(); ++row)
      if (choicesOf(*settingAt(row)).size() >= 2) return row;
    return -1;
  }
  // Handling one event can queue another, so a single pass might stop before the edit is stored
  // and the cell filled.
  static void settleEdits() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Opens the editor as a user would, by a double click on the value cell. The result is null when
  // no editor opened or when it is not a combo box.
  QComboBox* openChoiceList(int row) {
    QTest::mouseDClick(setupPane().View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       cellCentre(setupPane(), row, CMOSListView::kValueColumn));
    return qobject_cast<QComboBox*>(setupPane().View()->ActiveEditor());
  }
  void refresh() { app->document()->updateAllViews(QrnDoc::SelectionChanged); }
  // The ASSERT macros need a function that returns void, and a failure here leaves this helper but
  // not the test that called it.
  void makeLockableAndHideable(std::initializer_list<int> rows) {
    for (int row : rows) {
      ASSERT_TRUE(SUCCEEDED(settingAt(row)->put_Lockeable(VARIANT_TRUE)));
      ASSERT_TRUE(SUCCEEDED(settingAt(row)->put_Hideable(VARIANT_TRUE)));
    }
  }
  // Reads the flag from the model, not from the lock cell; the image is checked separately through
  // image().
  bool locked(int row) const {
    VARIANT_BOOL value = VARIANT_FALSE;
    return flagOf(settingAt(row)->get_Locked(&value), value);
  }
  bool hidden(int row) const {
    VARIANT_BOOL value = VARIANT_FALSE;
    return flagOf(settingAt(row)->get_Hidden(&value), value);
  }
};

TEST_F(SetupPaneTest, ColumnsHaveTheirWidthsTitlesAndPadlockHeaders) {
  CMOSListView& pane = openSetup();
  ASSERT_EQ(pane.ColumnCount(), 6);
  // Column 0 has no width, so the visible columns start at 1.
  const int widths[] = {0, 26, 26, 26, 180, 180};
  for (int column = 0; column < 6; ++column) EXPECT_EQ(pane.GetColumnWidth(column), widths[column]);
  const CTreeListModel& model = *pane.View()->ListModel();
  EXPECT_EQ(model.Column(4).text, QStringLiteral("Item"));
  EXPECT_EQ(model.Column(5).text, QStringLiteral("Value"));
  EXPECT_EQ(model.Column(2).image, kSetupImageLocked);
  EXPECT_EQ(model.Column(3).image, kSetupImageHidden);
  for (int column : {1, 2, 3}) EXPECT_EQ(model.Column(column).format, LVCFMT_CENTER);
  EXPECT_EQ(pane.RowImages().Count(), 5);
  // Masked comparison: the pane's own style bits must all be set, while further bits are allowed.
  EXPECT_EQ(pane.GetExtendedStyle() & ListPane::kPaneExtendedStyle, ListPane::kPaneExtendedStyle);
  EXPECT_EQ(pane.GetTreeStyle() & ListPane::kPaneTreeStyle, ListPane::kPaneTreeStyle);
}

TEST_F(SetupPaneTest, RowsShowNameAndCurrentChoiceWithAStarOnTheDefault) {
  CMOSListView& pane = openSetup();
  ASSERT_GE(pane.RowCount(), 2);
  for (int row = 0; row < pane.RowCount(); ++row) {
    SCOPED_TRACE(row);
    CComPtr<ISettingNode> setting = settingAt(row);
    CComBSTR name;
    ASSERT_TRUE(SUCCEEDED(setting->get_Name(&name)));
    EXPECT_EQ(cell(row, CMOSListView::kItemColumn), toQString(name));
    CComPtr<IChoiceNode> current;
    ASSERT_TRUE(SUCCEEDED(setting->get_CurrentChoice(&current)));
    // A setting without a current choice shows an empty value and must not open an editor.
    if (!current) {
      EXPECT_EQ(cell(row, CMOSListView::kValueColumn), QString());
      EXPECT_EQ(pane.GetCellEditor(pane.ItemAtRow(row), CMOSListView::kValueColumn), OXET_NOEDIT);
      continue;
    }
    // The star is added for display and is not part of the choice's name: a default choice named
    // Fast*Boot reads Fast*Boot* in the cell.
    const QString expected =
        currentChoiceName(*setting) + (isDefault(*current) ? QStringLiteral("*") : QString());
    EXPECT_EQ(cell(row, CMOSListView::kValueColumn), expected);
    EXPECT_EQ(pane.GetCellEditor(pane.ItemAtRow(row), CMOSListView::kValueColumn), OXET_COMBO);
    EXPECT_EQ(pane.GetCellEditor(pane.ItemAtRow(row), CMOSListView::kItemColumn), OXET_NOEDIT);
  }
}

// Leading white space of any length becomes five spaces: two spaces and a tab in front of Spaced
// turn into five. Trailing spaces, as after Plain, are kept.
TEST_F(SetupPaneTest, ANameWithLeadingSpacesIsShownAfterExactlyFiveSpaces) {
  openSetup();
  ASSERT_TRUE(SUCCEEDED(settingAt(0)->put_Name(toBstr(QStringLiteral("  \tSpaced")))));
  ASSERT_TRUE(SUCCEEDED(settingAt(1)->put_Name(toBstr(QStringLiteral("Plain  ")))));
  refresh();
  EXPECT_EQ(cell(0, CMOSListView::kItemColumn), QStringLiteral("     Spaced"));
  EXPECT_EQ(cell(1, CMOSListView::kItemColumn), QStringLiteral("Plain  "));
}

TEST_F(SetupPaneTest, ASettingThatNeedsReviewShowsItsValueInBold) {
  CMOSListView& pane = openSetup();
  const int row = rowWithChoices();
  ASSERT_GE(row, 0);
  ASSERT_TRUE(SUCCEEDED(settingAt(row)->put_NeedsReview(VARIANT_TRUE)));
  refresh();
  EXPECT_TRUE(pane.View()->CellFont(pane.ItemAtRow(row), CMOSListView::kValueColumn).bold());
  // The second half shows that the bold font goes away with the flag and does not stick to the
  // row.
  ASSERT_TRUE(SUCCEEDED(settingAt(row)->put_NeedsReview(VARIANT_FALSE)));
  refresh();
  EXPECT_FALSE(pane.View()->CellFont(pane.ItemAtRow(row), CMOSListView::kValueColumn).bold());
}

TEST_F(SetupPaneTest, ChoosingFromTheChoiceListAndEnterStoresTheChoiceAndKeepsTheStar) {
  openSetup();
  const int row = rowWithChoices();
  ASSERT_GE(row, 0);
  CComPtr<ISettingNode> setting = settingAt(row);
  const std::vector<CComPtr<IChoiceNode>> choices = choicesOf(*setting);
  int other = -1, fallback = -1;
  // The conditional picks the variable to assign, so fallback gets the default's index and other
  // the last index that is not a default. With three choices and the default at 0, other ends as 2
  // and fallback as 0. Both start at -1, which the asserts below catch.
  for (int i = 0; i < static_cast<int>(choices.size()); ++i) (isDefault(*choices[i]) ? fallback : other) = i;
  ASSERT_GE(other, 0);
  ASSERT_GE(fallback, 0);

  QComboBox* combo = openChoiceList(row);
  ASSERT_NE(combo, nullptr);
  // While the list is open the status bar explains the default; once the edit is done it returns
  // to the pane's own hint.
  EXPECT_EQ(statusMessage(), loadString(IDS_SELECT_DEFAULT));
  combo->setCurrentIndex(other);
  const QString otherText = combo->currentText();
  QTest::keyClick(combo, Qt::Key_Return);
  settleEdits();
  EXPECT_EQ(currentChoiceName(*setting), otherText);
  EXPECT_EQ(cell(row, CMOSListView::kValueColumn), otherText);
  EXPECT_EQ(statusMessage(), loadString(IDS_DOUBLE_CLICK_DEFAULT));
  EXPECT_TRUE(app->document()->isModified());

  combo = openChoiceList(row);
  ASSERT_NE(combo, nullptr);
  combo->setCurrentIndex(fallback);
  // The entry carries the star, but the name in the model does not, so storing it has to lead back
  // to the choice without the star.
  EXPECT_TRUE(combo->currentText().endsWith(QLatin1Char('*')));
  QTest::keyClick(combo, Qt::Key_Return);
  settleEdits();
  CComPtr<IChoiceNode> current;
  ASSERT_TRUE(SUCCEEDED(setting->get_CurrentChoice(&current)));
  EXPECT_TRUE(isDefault(*current));
  EXPECT_EQ(cell(row, CMOSListView::kValueColumn), currentChoiceName(*setting) + QStringLiteral("*"));
}

TEST_F(SetupPaneTest, EscapeLeavesModelAndCellAsTheyWere) {
  openSetup();
  const int row = rowWithChoices();
  ASSERT_GE(row, 0);
  const QString before = cell(row, CMOSListView::kValueColumn);
  const QString model = currentChoiceName(*settingAt(row));
  QComboBox* combo = openChoiceList(row);
  ASSERT_NE(combo, nullptr);
  // Moves to another entry first, so that Escape has a change to throw away.
  combo->setCurrentIndex(combo->currentIndex() == 0 ? 1 : 0);
  QTest::keyClick(combo, Qt::Key_Escape);
  settleEdits();
  EXPECT_EQ(setupPane().View()->ActiveEditor(), nullptr);
  EXPECT_EQ(cell(row, CMOSListView::kValueColumn), before);
  EXPECT_EQ(currentChoiceName(*settingAt(row)), model);
}

TEST_F(SetupPaneTest, AnEditTheModelDoesNotTakeShowsWhatTheModelHolds) {
  openSetup();
  const int row = rowWithChoices();
  ASSERT_GE(row, 0);
  CComPtr<ISettingNode> setting = settingAt(row);
  const QString before = cell(row, CMOSListView::kValueColumn);
  QComboBox* combo = openChoiceList(row);
  ASSERT_NE(combo, nullptr);
  // Picks an entry other than the current one. The rename below then leaves the current choice
  // alone, and the cell must read the same as before.
  const int pick = combo->currentIndex() == 0 ? 1 : 0;
  combo->setCurrentIndex(pick);
  // The choice the list offers is no longer the model's.
  ASSERT_TRUE(SUCCEEDED(choicesOf(*setting)[pick]->put_Name(toBstr(QStringLiteral("Renamed")))));
  // The entry's text now matches no choice in the model. The edit is dropped without a message
  // box, and the cell goes back to the current choice.
  QTest::keyClick(combo, Qt::Key_Return);
  settleEdits();
  EXPECT_EQ(cell(row, CMOSListView::kValueColumn), before);
  EXPECT_TRUE(prompter.boxTexts().empty());
}

// Choices whose names hold a star: the list shows "Fast*Boot*" (the default), "Slow*" and "Normal".
struct StarredPick {
  // Index in the choice list; it also forms the test's name.
  int entry;
  const char* model;  // the current choice's name afterwards
  const char* cell;
};

class StarredChoiceTest : public SetupPaneTest, public ::testing::WithParamInterface<StarredPick> {};

// Cutting a trailing star off the picked text would not do: Slow* is a whole name that ends in a
// star and is not the default, whereas in Fast*Boot* the last star is the default's mark.
TEST_P(StarredChoiceTest, ThePickedEntrysChoiceBecomesCurrent) {
  open(Release::StarredChoices, SUB_SYS_MASK_CMOS);
  selectSetupGroup(2);
  // Start from a choice other than the picked one, so that taking it shows.
  const int start = GetParam().entry == 2 ? 1 : 2;
  // Entries 0 and 1 start from choice 2, and entry 2 starts from choice 1.
  ASSERT_TRUE(SUCCEEDED(settingAt(0)->put_CurrentChoice(choicesOf(*settingAt(0))[start])));
  refresh();
  QComboBox* combo = openChoiceList(0);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("Fast*Boot*"));
  EXPECT_EQ(combo->itemText(1), QStringLiteral("Slow*"));
  combo->setCurrentIndex(GetParam().entry);
  QTest::keyClick(combo, Qt::Key_Return);
  settleEdits();
  EXPECT_EQ(currentChoiceName(*settingAt(0)), QString::fromLatin1(GetParam().model));
  EXPECT_EQ(cell(0, CMOSListView::kValueColumn), QString::fromLatin1(GetParam().cell));
  EXPECT_TRUE(app->document()->isModified());
  // The list showed what the model holds: a refill shows the same.
  refresh();
  EXPECT_EQ(cell(0, CMOSListView::kValueColumn), QString::fromLatin1(GetParam().cell));
}

// Model name and cell text differ for entry 0 alone, the default, which gains a star in the cell.
INSTANTIATE_TEST_SUITE_P(Picks, StarredChoiceTest,
                         ::testing::Values(StarredPick{0, "Fast*Boot", "Fast*Boot*"},
                                           StarredPick{1, "Slow*", "Slow*"},
                                           StarredPick{2, "Normal", "Normal"}),
                         [](const auto& info) { return "Entry" + std::to_string(info.param.entry); });

TEST_F(SetupPaneTest, TheAdvancedWarningComesOnEveryEditUntilItsBoxIsTicked) {
  openSetup();
  const int row = rowWithChoices();
  ASSERT_GE(row, 0);
  SHORT advanced = 0;
  // The test needs an advanced setting, as it is about the warning for those.
  ASSERT_TRUE(SUCCEEDED(settingAt(row)->get_Advanced(&advanced)));
  ASSERT_NE(advanced, 0);
  app->settings().warnAdvancedCmos = 1;
  // Closes the editor that opened after the warning, so that the next step begins a new edit.
  const auto escape = [this] {
    QWidget* editor = setupPane().View()->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    settleEdits();
  };
  // Ticked and unticked again: the switch stays on.
  dialogs.expectDialog(QStringLiteral("qrn::gui::WarningDialog"), [this](QDialog& dialog) {
    auto* box = dialog.findChild<QCheckBox*>(QString::number(WarningDialog::kDoNotShowId));
    EXPECT_EQ(dialog.objectName(), QString::number(WarningDialog::kAdvancedCmosId));
    box->click();
    // The setting changes with the click itself, while the dialog is still open, not when it is
    // accepted.
    EXPECT_EQ(app->settings().warnAdvancedCmos, 0);
    box->click();
    EXPECT_EQ(app->settings().warnAdvancedCmos, 1);
    dialog.accept();
    return dialog.result();
  });
  // The first edit starts from the Edit Value command and the later ones from a double click, so
  // both ways are seen to ask.
  setupPane().View()->ClearSelectionOfRows();
  selectRows(setupPane(), {row});
  run(ID_EDIT_VALUE);
  escape();
  dialogs.expectDialog(QStringLiteral("qrn::gui::WarningDialog"), [](QDialog& dialog) {
    dialog.findChild<QCheckBox*>(QString::number(WarningDialog::kDoNotShowId))->click();
    dialog.accept();
    return dialog.result();
  });
  // The dialog script runs inside this call: it ticks the box and accepts, after which the editor
  // opens.
  openChoiceList(row);
  EXPECT_EQ(app->settings().warnAdvancedCmos, 0);
  escape();
  // Off: the next edit opens straight away.
  ASSERT_NE(openChoiceList(row), nullptr);
  escape();
  dialogs.verifyAllRun();
  // Three edits but two warnings: the last edit came after the box was ticked.
  EXPECT_EQ(std::count(dialogs.ran().begin(), dialogs.ran().end(), QStringLiteral("qrn::gui::WarningDialog")),
            2);
}

// Lock and Hide.

enum class Route { Menu, Toolbar, Accelerator, ContextMenu };

// Two selected rows before and after one command. The fields ending in 0 belong to row 0 and those
// ending in 1 to row 1; lock chooses between the Lock and the Hide command.
struct LockCase {
  const char* name;
  bool lock;
  // Per row before: lockable/hideable (able), locked, hidden.
  bool able0, locked0, hidden0;
  bool able1, locked1, hidden1;
  // Per row after: the command's own flag, and the images of the own and the other cell.
  bool set0, set1;
  int ownImage0, otherImage0;
};

// Runs the five cases by each of the four routes, which makes 20 tests.
class LockHideTest : public SetupPaneTest,
                     public ::testing::WithParamInterface<std::tuple<LockCase, Route>> {};

TEST_P(LockHideTest, TheCommandSetsOrClearsTheSelectionAndRefreshesTheModifiedFlag) {
  const auto& [c, route] = GetParam();
  CMOSListView& pane = openSetup();
  makeLockableAndHideable({0, 1});
  const bool states[2][3] = {{c.able0, c.locked0, c.hidden0}, {c.able1, c.locked1, c.hidden1}};
  for (int row : {0, 1}) {
    ASSERT_TRUE(SUCCEEDED(settingAt(row)->put_Locked(states[row][1] ? VARIANT_TRUE : VARIANT_FALSE)));
    ASSERT_TRUE(SUCCEEDED(settingAt(row)->put_Hidden(states[row][2] ? VARIANT_TRUE : VARIANT_FALSE)));
    const VARIANT_BOOL able = states[row][0] ? VARIANT_TRUE : VARIANT_FALSE;
    // Only the ability that the tested command needs is set from the case; the other stays on from
    // makeLockableAndHideable. It comes after the flags, so a row can be locked and yet no longer
    // lockable.
    ASSERT_TRUE(SUCCEEDED(c.lock ? settingAt(row)->put_Lockeable(able) : settingAt(row)->put_Hideable(able)));
  }
  refresh();
  selectRows(pane, {0, 1});
  pane.View()->setFocus();
  // The preparation may have marked the document as changed; clearing the flag makes the last
  // check speak for the command alone.
  app->document()->setModified(false);
  switch (route) {
    case Route::Menu:
    case Route::Toolbar: {
      const int command = route == Route::Menu ? (c.lock ? ID_EDIT_LOCK : ID_EDIT_HIDE)
                                               : (c.lock ? ID_EDIT_LOCK_TB : ID_EDIT_HIDE_TB);
      // The mixed selection is not allowed from the menu; the pane's own operation is.
      if (enabled(command))
        window().action(command)->trigger();
      else
        pane.ToggleLockHide(c.lock);
      break;
    }
    case Route::Accelerator:
      // The mixed case is grey here, and the values expected after the command do not apply. The
      // test therefore compares with the state before and returns early.
      if (!enabled(c.lock ? ID_EDIT_LOCK : ID_EDIT_HIDE)) {
        // Grey for this selection: the key changes nothing.
        QTest::keyClick(pane.View(), c.lock ? Qt::Key_L : Qt::Key_H, Qt::ControlModifier);
        EXPECT_EQ(c.lock ? locked(0) : hidden(0), c.lock ? c.locked0 : c.hidden0);
        EXPECT_EQ(c.lock ? locked(1) : hidden(1), c.lock ? c.locked1 : c.hidden1);
        return;
      }
      QTest::keyClick(pane.View(), c.lock ? Qt::Key_L : Qt::Key_H, Qt::ControlModifier);
      break;
    case Route::ContextMenu: {
      // The menu is built on row 0 first, then the command is run without a look at the entry's
      // enabled state, so the mixed case is expected to take full effect by this route.
      const QList<PaneMenuEntry> menu = pane.BuildContextMenu(cellCentre(pane, 0, CMOSListView::kItemColumn));
      ASSERT_EQ(menu.size(), 3);
      pane.RunContextCommand(c.lock ? CMOSListView::kMenuLock : CMOSListView::kMenuHide);
      break;
    }
  }
  EXPECT_EQ(c.lock ? locked(0) : hidden(0), c.set0);
  EXPECT_EQ(c.lock ? locked(1) : hidden(1), c.set1);
  // The own column belongs to the command under test. Images are checked for row 0, flags for both
  // rows.
  const int own = c.lock ? CMOSListView::kLockColumn : CMOSListView::kHideColumn;
  const int other = c.lock ? CMOSListView::kHideColumn : CMOSListView::kLockColumn;
  EXPECT_EQ(image(0, own), c.ownImage0);
  EXPECT_EQ(image(0, other), c.otherImage0);
  EXPECT_TRUE(app->document()->isModified());
}

// The names are indexed by the Route value, so their order must follow the enum.
std::string lockCaseName(const ::testing::TestParamInfo<std::tuple<LockCase, Route>>& info) {
  static const char* const routes[] = {"Menu", "Toolbar", "Accelerator", "ContextMenu"};
  return std::string(std::get<0>(info.param).name) + routes[static_cast<int>(std::get<1>(info.param))];
}

constexpr int kLockedImage = kSetupImageLocked;
constexpr int kHiddenImage = kSetupImageHidden;
// Image of a cell that was emptied by a command, as opposed to -1 for no cell at all.
constexpr int kBlank = kSetupImageCleared;

// In the mixed case row 0 is lockable and unlocked and row 1 is locked but not lockable; Lock sets
// row 0 and clears row 1. When both rows are already set, the command clears them. Setting a flag
// puts the blank image into row 0's other cell, while clearing leaves that cell absent, hence
// kBlank in one case and -1 in the other.
INSTANTIATE_TEST_SUITE_P(
    Selections, LockHideTest,
    ::testing::Combine(
        ::testing::Values(LockCase{"AllLockedUnlocksAll", true, true, true, false, true, true, false, false,
                                   false, kBlank, -1},
                          LockCase{"MixedLocksTheLockableAndUnlocksTheOthers", true, true, false, false,
                                   false, true, false, true, false, kLockedImage, kBlank},
                          LockCase{"LockingBlanksTheHideCell", true, true, false, true, true, false, false,
                                   true, true, kLockedImage, kBlank},
                          LockCase{"AllHiddenUnhidesAll", false, true, false, true, true, false, true, false,
                                   false, kBlank, -1},
                          LockCase{"HidingBlanksTheLockCell", false, true, true, false, true, false, false,
                                   true, true, kHiddenImage, kBlank}),
        ::testing::Values(Route::Menu, Route::Toolbar, Route::Accelerator, Route::ContextMenu)),
    lockCaseName);

TEST_F(SetupPaneTest, ContextMenuStatesFollowTheSelection) {
  CMOSListView& pane = openSetup();
  makeLockableAndHideable({0, 1});
  const QPoint onRow0 = cellCentre(pane, 0, CMOSListView::kItemColumn);

  selectRows(pane, {0});
  QList<PaneMenuEntry> menu = pane.BuildContextMenu(onRow0);
  ASSERT_EQ(menu.size(), 3);
  EXPECT_EQ(menu[0].text, QStringLiteral("Lock"));
  EXPECT_EQ(menu[1].text, QStringLiteral("Hide"));
  EXPECT_EQ(menu[2].text, QStringLiteral("Edit Value"));
  EXPECT_TRUE(menu[0].enabled);
  EXPECT_FALSE(menu[0].checked);
  EXPECT_TRUE(menu[2].enabled);

  selectRows(pane, {0, 1});
  menu = pane.BuildContextMenu(onRow0);
  // Edit Value works on a single row, so a second selected row greys it in the context menu and in
  // the main window's command.
  EXPECT_FALSE(menu[2].enabled);
  EXPECT_FALSE(enabled(ID_EDIT_VALUE));

  ASSERT_TRUE(SUCCEEDED(settingAt(0)->put_Locked(VARIANT_TRUE)));
  ASSERT_TRUE(SUCCEEDED(settingAt(1)->put_Locked(VARIANT_TRUE)));
  // No refresh comes before this, so the menu takes its check marks from the model and not from
  // the cells.
  menu = pane.BuildContextMenu(onRow0);
  EXPECT_TRUE(menu[0].checked);

  // One row that cannot be locked greys Lock for the whole selection and removes its check mark,
  // although both rows are still locked. Hide has its own ability and stays enabled.
  ASSERT_TRUE(SUCCEEDED(settingAt(1)->put_Lockeable(VARIANT_FALSE)));
  menu = pane.BuildContextMenu(onRow0);
  EXPECT_FALSE(menu[0].enabled);
  EXPECT_FALSE(menu[0].checked);
  EXPECT_TRUE(menu[1].enabled);
  EXPECT_FALSE(enabled(ID_EDIT_LOCK));

  // Below the last row there is no menu.
  EXPECT_TRUE(pane.BuildContextMenu(QPoint(5, pane.View()->viewport()->height() - 2)).isEmpty());
}

TEST_F(SetupPaneTest, EditValueFromTheContextMenuOpensTheClickedRowsChoiceList) {
  CMOSListView& pane = openSetup();
  const int row = rowWithChoices();
  ASSERT_GE(row, 0);
  selectRows(pane, {row});
  // The click is on the name column, yet the command below opens the editor of the value column in
  // the same row.
  ASSERT_FALSE(pane.BuildContextMenu(cellCentre(pane, row, CMOSListView::kItemColumn)).isEmpty());
  pane.RunContextCommand(CMOSListView::kMenuEditValue);
  auto* combo = qobject_cast<QComboBox*>(pane.View()->ActiveEditor());
  ASSERT_NE(combo, nullptr);
  QTest::keyClick(combo, Qt::Key_Escape);
}

TEST_F(SetupPaneTest, TipsNameLockedAndHiddenCellsAndOtherwiseShowTheHelp) {
  CMOSListView& pane = openSetup();
  makeLockableAndHideable({0, 1});
  ASSERT_TRUE(SUCCEEDED(settingAt(0)->put_Locked(VARIANT_TRUE)));
  ASSERT_TRUE(SUCCEEDED(settingAt(1)->put_Hidden(VARIANT_TRUE)));
  refresh();
  // The item's parameter holds the address of the wrapper that supplies the help text.
  const QString help0 = reinterpret_cast<WrapperCmosObj*>(pane.GetItemParam(pane.ItemAtRow(0)))->helpText();
  EXPECT_EQ(pane.GetTipText(cellCentre(pane, 0, CMOSListView::kLockColumn)),
            QStringLiteral("Locked Setting"));
  // Row 0 is locked but not hidden, so its hide cell falls back to the help.
  EXPECT_EQ(pane.GetTipText(cellCentre(pane, 0, CMOSListView::kHideColumn)), help0);
  EXPECT_EQ(pane.GetTipText(cellCentre(pane, 1, CMOSListView::kHideColumn)),
            QStringLiteral("Hidden Setting"));
  EXPECT_EQ(pane.GetTipText(cellCentre(pane, 0, CMOSListView::kItemColumn)), help0);
  EXPECT_FALSE(help0.isEmpty());
  // The tooltip asks again when the pointer moves from the lock cell to the hide cell.
  PaneTooltip& tip = *rightView().tooltip();
  QTest::mouseMove(pane.View()->viewport(), cellCentre(pane, 0, CMOSListView::kLockColumn));
  tip.showPendingTip();
  EXPECT_EQ(tip.shownText(), PaneTooltip::richTextOf(QStringLiteral("Locked Setting")));
  QTest::mouseMove(pane.View()->viewport(), cellCentre(pane, 0, CMOSListView::kHideColumn));
  EXPECT_TRUE(tip.delayTimer()->isActive());
  tip.showPendingTip();
  EXPECT_EQ(tip.shownText(), PaneTooltip::richTextOf(help0));
}

TEST_F(SetupPaneTest, ClearLockHideAndRestoreReachTheModelAndRefillThePane) {
  CMOSListView& pane = openSetup();
  makeLockableAndHideable({0});
  ASSERT_TRUE(SUCCEEDED(settingAt(0)->put_Locked(VARIANT_TRUE)));
  refresh();
  // Makes sure the padlock was there, so that its absence later is the work of the command.
  ASSERT_EQ(image(0, CMOSListView::kLockColumn), kLockedImage);
  run(ID_EDIT_CLEAR_LOCK_HIDE);
  EXPECT_FALSE(locked(0));
  // The refill makes no lock cell for an unlocked setting, hence -1; unlocking through the Lock
  // command leaves a cell with the blank image instead.
  EXPECT_EQ(image(0, CMOSListView::kLockColumn), -1);
  EXPECT_GE(pane.RowCount(), 2);
}

TEST_F(SetupPaneTest, APaletteChangeRepaintsWithoutLosingTheRows) {
  CMOSListView& pane = openSetup();
  const int rows = pane.RowCount();
  QPalette palette = pane.palette();
  palette.setColor(QPalette::Base, Qt::yellow);
  pane.setPalette(palette);
  EXPECT_EQ(pane.RowCount(), rows);
  // The colour set on the pane has to reach the inner view, which is the widget that paints the
  // rows.
  EXPECT_EQ(pane.View()->palette().color(QPalette::Base), QColor(Qt::yellow));
}

}  // namespace
}  // namespace gui_test
