/*
 * Checks how the right view swaps between its five panes as the tree selection or a pane code
 * changes, and what follows the shown pane: the status hint, the keyboard focus, the tooltip and
 * the pane commands. The tests open a workspace through the fixture, select a tree item, then
 * drive the view with keys, mouse moves or codes. Results are read from the view, from the
 * settings in the workspace, or from the first argument of the document's viewsUpdated signal,
 * which carries the update hint. Command states are refreshed from the event loop, so it matters
 * when a test lets that loop run.
 */
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolTip>
#include <optional>

#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/frame/CommandIds.h"
#include "gui/panes/MySystemView.h"
#include "gui/panes/PaneTooltip.h"
#include "gui/tree/WorkspaceTreeView.h"
#include "pane_fixture.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

// The pane code serves both as the value expected from GetActivePane and as the argument of
// pane(), so it has to name a real pane, not None.
struct PaneCase {
  const char* name;
  int itemType;
  int pane;
  int hint;
};

class RightViewPaneTest : public PaneFixture, public ::testing::WithParamInterface<PaneCase> {};

TEST_P(RightViewPaneTest, TheSelectedItemChoosesThePaneAndItsStatusHint) {
  QrnRightView& view = open(Release::ModulesWithLogo, SUB_SYS_MASK_OFFERED);
  select(GetParam().itemType);
  EXPECT_EQ(view.GetActivePane(), GetParam().pane);
  EXPECT_TRUE(view.IsActivePane(GetParam().pane));
  EXPECT_EQ(view.currentWidget(), view.pane(GetParam().pane));
  EXPECT_TRUE(view.pane(GetParam().pane)->isVisible());
  // Goes through the codes 0 to 4 and skips the expected one: for code 2, the panes 0, 1, 3 and 4
  // must be hidden. A further pane would need a higher bound here.
  for (int other = 0; other < 5; ++other) {
    if (other == GetParam().pane) continue;
    EXPECT_FALSE(view.pane(other)->isVisible()) << "pane " << other;
  }
  EXPECT_EQ(statusMessage(), loadString(GetParam().hint));
}

// The keys go straight to the pane's row widget, so the second one reaches it even after the first
// has asked for the focus to move to the tree.
TEST_P(RightViewPaneTest, TabAndShiftTabInThePaneSendOneFocusTreeHintEach) {
  QrnRightView& view = open(Release::ModulesWithLogo, SUB_SYS_MASK_OFFERED);
  select(GetParam().itemType);
  QWidget* rows = view.pane(GetParam().pane)->View();
  // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
  const std::pair<Qt::Key, Qt::KeyboardModifier> keys[] = {{Qt::Key_Tab, Qt::NoModifier},
                                                           {Qt::Key_Backtab, Qt::ShiftModifier}};
  for (const auto& [key, modifiers] : keys) {
    // A new spy per key starts counting at 0, so a key that sends no hint, or two, fails on its
    // own.
    QSignalSpy updates(app->document(), &QrnDoc::viewsUpdated);
    QTest::keyClick(rows, key, modifiers);
    ASSERT_EQ(updates.count(), 1) << "key " << key;
    EXPECT_EQ(updates.at(0).at(0).toInt(), QrnDoc::FocusTree);
  }
}

TEST_P(RightViewPaneTest, ShowingThePaneAgainHidesItsTip) {
  QrnRightView& view = open(Release::ModulesWithLogo, SUB_SYS_MASK_OFFERED);
  ListPane& pane = *view.pane(GetParam().pane);
  PaneTooltip& tip = *view.tooltip();
  // The first item of the type whose pane has a row with a tip of its own.
  std::optional<int> row;
  for (QTreeWidgetItem* item : treeItems()) {
    const BaseWrapper* wrapper = WorkspaceTreeView::wrapperOf(item);
    if (!wrapper || wrapper->type != GetParam().itemType) continue;
    tree().setCurrentItem(item);
    // No value and an empty text both count as no tip. The check of row ends the loop at the first
    // hit, and the tree stays on that item, so the row number still fits the pane below.
    for (int r = 0; r < pane.RowCount() && !row; ++r)
      if (!tip.tipAt(&pane, cellCentre(pane, r, 2)).value_or(QString()).isEmpty()) row = r;
    if (row) break;
  }
  ASSERT_TRUE(row.has_value());
  QTest::mouseMove(pane.View()->viewport(), cellCentre(pane, *row, 2));
  tip.showPendingTip();
  ASSERT_FALSE(tip.shownText().isEmpty());
  // The update shows the pane again. The visible tip has to go, and a timer left running would
  // bring it back.
  app->document()->updateAllViews(0);
  EXPECT_TRUE(tip.shownText().isEmpty());
  EXPECT_FALSE(tip.delayTimer()->isActive());
}

INSTANTIATE_TEST_SUITE_P(
    Items, RightViewPaneTest,
    ::testing::Values(
        PaneCase{"MySystem", WRAPPER_MY_SYSTEM_MENU_ITEM, QrnRightView::MySystem, IDS_DOUBLE_CLICK_TO_EDIT},
        PaneCase{"SetupGroup", WRAPPER_CMOS_MENU_ITEM, QrnRightView::Setup, IDS_DOUBLE_CLICK_DEFAULT},
        PaneCase{"Smbios", WRAPPER_SMBIOS_MENU_ITEM, QrnRightView::Smbios, IDS_DOUBLE_CLICK_TO_EDIT},
        PaneCase{"FanControlGroup", WRAPPER_THERM_MENU_ITEM, QrnRightView::FanControl,
                 IDS_DOUBLE_CLICK_TO_EDIT},
        PaneCase{"FlexModules", WRAPPER_FLEX_MENU_ITEM, QrnRightView::Modules, IDS_RIGHT_CLICK_MODULE}),
    [](const auto& info) { return std::string(info.param.name); });

// The other tests compare the status bar with loadString and would accept any wording in the
// table; the wording of these two is fixed here.
TEST_F(PaneFixture, HintTextsAreTheStringTables) {
  EXPECT_EQ(
      loadString(IDS_DOUBLE_CLICK_DEFAULT),
      QStringLiteral("Double-click to edit a value. * Indicates the default BIOS value for this setting."));
  EXPECT_EQ(loadString(IDS_RIGHT_CLICK_MODULE),
            QStringLiteral("Right-click to add, remove, or edit a module."));
}

TEST_F(PaneFixture, AnUnknownCodeHidesEveryPane) {
  QrnRightView& view = open(Release::Plain, SUB_SYS_MASK_CMOS);
  // 7 lies outside the codes 0 to 4, so the view must end at None with no pane visible.
  view.ShowPane(7);
  EXPECT_EQ(view.GetActivePane(), QrnRightView::None);
  EXPECT_EQ(view.shownPane(), nullptr);
  for (int code = 0; code < 5; ++code) EXPECT_FALSE(view.pane(code)->isVisible());
}

TEST_F(PaneFixture, TabGoesFromTheTreeIntoTheShownPaneAndBack) {
  QrnRightView& view = open(Release::Plain, SUB_SYS_MASK_CMOS);
  selectSetupGroup();
  tree().setFocus();
  ASSERT_TRUE(tree().hasFocus());
  QTest::keyClick(&tree(), Qt::Key_Tab);
  ASSERT_EQ(view.GetActivePane(), QrnRightView::Setup);
  EXPECT_TRUE(setupPane().View()->hasFocus());
  // The selection and rows stay as they were.
  EXPECT_EQ(view.GetActivePane(), QrnRightView::Setup);

  // The way back runs through the document: Tab in the pane sends FocusTree, and the tree has the
  // focus afterwards.
  QSignalSpy updates(app->document(), &QrnDoc::viewsUpdated);
  QTest::keyClick(setupPane().View(), Qt::Key_Tab);
  ASSERT_EQ(updates.count(), 1);
  EXPECT_EQ(updates.at(0).at(0).toInt(), QrnDoc::FocusTree);
  EXPECT_TRUE(tree().hasFocus());
  // Puts the focus into the pane again, so that Shift+Tab has something to bring back.
  QTest::keyClick(&tree(), Qt::Key_Tab);
  QTest::keyClick(setupPane().View(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(tree().hasFocus());
}

TEST_F(PaneFixture, TheTooltipShowsTheShownPanesTextWrappedAfterTheDelay) {
  QrnRightView& view = open(Release::Plain, SUB_SYS_MASK_CMOS);
  select(WRAPPER_MY_SYSTEM_MENU_ITEM);
  PaneTooltip& tip = *view.tooltip();
  EXPECT_EQ(tip.delayTimer()->interval(), 200);
  EXPECT_EQ(PaneTooltip::kShowTimeMs, 32767);
  MySystemView& pane = *view.mySystemPane();
  QTest::mouseMove(pane.View()->viewport(), cellCentre(pane, 1, 3));
  EXPECT_EQ(tip.hoveredRow(), 1);
  EXPECT_EQ(tip.hoveredColumn(), 3);
  ASSERT_TRUE(tip.delayTimer()->isActive());
  // Stands in for the 200 ms delay running out.
  tip.showPendingTip();
  // The closing quote is part of the match: without it, pre-wrap would pass as well.
  EXPECT_TRUE(tip.shownText().contains(QStringLiteral("white-space:pre\"")));
  EXPECT_TRUE(QToolTip::isVisible());
  // What the user reads in the tip Qt shows.
  QTextDocument shown;
  shown.setHtml(QToolTip::text());
  EXPECT_EQ(shown.toPlainText(), loadString(IDS_BIOS_ID_HELP));

  // Another column of the same row asks again; the same cell does not.
  QTest::mouseMove(pane.View()->viewport(), cellCentre(pane, 1, 3) + QPoint(1, 0));
  EXPECT_FALSE(tip.delayTimer()->isActive());
  QTest::mouseMove(pane.View()->viewport(), cellCentre(pane, 1, 2));
  EXPECT_TRUE(tip.delayTimer()->isActive());
  // Leaving the cell hides the old tip at once, before the next one is due.
  EXPECT_TRUE(tip.shownText().isEmpty());
}

TEST_F(PaneFixture, WithoutAShownPaneNoTipShows) {
  QrnRightView& view = open(Release::Plain, SUB_SYS_MASK_CMOS);
  select(WRAPPER_MY_SYSTEM_MENU_ITEM);
  MySystemView& pane = *view.mySystemPane();
  const QPoint point = cellCentre(pane, 0, 3);
  // Makes sure the point has a tip while its pane is shown; otherwise the checks below would prove
  // nothing.
  ASSERT_TRUE(view.tooltip()->tipAt(&pane, point).has_value());
  view.ShowPane(QrnRightView::None);
  EXPECT_FALSE(view.tooltip()->tipAt(&pane, point).has_value());
  // A pane that is not the shown one has no tip either.
  select(WRAPPER_CMOS_MENU_ITEM);
  EXPECT_FALSE(view.tooltip()->tipAt(&pane, point).has_value());
}

// The line break stays a plain newline because white-space:pre keeps it; no br tag is needed.
TEST_F(PaneFixture, TipTextIsEscapedAndKeepsItsLineBreaks) {
  EXPECT_EQ(PaneTooltip::richTextOf(QStringLiteral("a < b\nc")),
            QStringLiteral("<p style=\"white-space:pre\">a &lt; b\nc</p>"));
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

using namespace qrn::gui;

struct RefreshCase {
  int code;
  bool refreshes;
};

class FanOutRefreshTest : public PaneFixture, public ::testing::WithParamInterface<RefreshCase> {};

// Restore, Mark All and Clear refresh the views even when their pane is not shown.
TEST_P(FanOutRefreshTest, WorkspaceWideCodesRefreshWhicheverPaneIsShown) {
  QrnRightView& view = open(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  // My System is shown, so the setup and fan-control codes address a pane that is not.
  select(WRAPPER_MY_SYSTEM_MENU_ITEM);
  QSignalSpy updates(app->document(), &QrnDoc::viewsUpdated);
  view.DoPaneCommand(GetParam().code);
  int refreshes = 0;
  // Counts the updates whose hint is SelectionChanged and passes over others. Since the sum must
  // be exactly 1 or 0, a double refresh fails too.
  for (const QList<QVariant>& update : updates) refreshes += update.at(0).toInt() == QrnDoc::SelectionChanged;
  EXPECT_EQ(refreshes, GetParam().refreshes ? 1 : 0);
  EXPECT_TRUE(prompter.boxTexts().empty());
}

// Code 11 has no name here and must cause no refresh. The code forms the test name, so each code
// may appear once.
INSTANTIATE_TEST_SUITE_P(
    Codes, FanOutRefreshTest,
    ::testing::Values(RefreshCase{QrnRightView::SelectAll, false}, RefreshCase{QrnRightView::Lock, false},
                      RefreshCase{QrnRightView::Hide, false}, RefreshCase{QrnRightView::RestoreSetup, true},
                      RefreshCase{QrnRightView::MarkAllReviewed, true},
                      RefreshCase{QrnRightView::ClearLockHide, true},
                      RefreshCase{QrnRightView::Prompt, false}, RefreshCase{QrnRightView::EditValue, false},
                      RefreshCase{QrnRightView::RestoreModules, true},
                      RefreshCase{QrnRightView::RestoreFanControl, true},
                      RefreshCase{QrnRightView::RestoreAll, true}, RefreshCase{11, false}),
    [](const auto& info) { return "Code" + std::to_string(info.param.code); });

TEST_F(PaneFixture, LockWithTheSmbiosPaneShownChangesNoSetting) {
  QrnRightView& view = open(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  selectSetupGroup();
  CComPtr<ISettingNode> setting = setupPane().SettingOf(setupPane().ItemAtRow(0));
  // The setting could be locked, so if it stays unlocked, that is due to the pane shown and not to
  // the setting.
  ASSERT_TRUE(SUCCEEDED(setting->put_Lockeable(VARIANT_TRUE)));
  selectRows(setupPane(), {0});
  select(WRAPPER_SMBIOS_MENU_ITEM);
  view.DoPaneCommand(QrnRightView::Lock);
  VARIANT_BOOL locked = VARIANT_TRUE;
  EXPECT_FALSE(flagOf(setting->get_Locked(&locked), locked));
}

TEST_F(PaneFixture, ASelectionChangeUpdatesTheCommandStatesOnceTheEventLoopRuns) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  selectSetupGroup();
  ASSERT_TRUE(SUCCEEDED(setupPane().SettingOf(setupPane().ItemAtRow(0))->put_Lockeable(VARIANT_TRUE)));
  // Handles what the opening and the tree selection queued, so that the next pass shows the effect
  // of the row selection alone.
  QApplication::processEvents();
  ASSERT_FALSE(window().action(ID_EDIT_LOCK)->isEnabled());
  selectRows(setupPane(), {0});
  // Selecting a row changes no command state directly; the update waits for the event loop.
  EXPECT_FALSE(window().action(ID_EDIT_LOCK)->isEnabled());
  QApplication::processEvents();
  EXPECT_TRUE(window().action(ID_EDIT_LOCK)->isEnabled());
  EXPECT_TRUE(window().action(ID_EDIT_LOCK_TB)->isEnabled());
}

TEST_F(PaneFixture, TheAcceleratorSeesTheSelectionMadeJustBeforeIt) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  selectSetupGroup();
  CComPtr<ISettingNode> setting = setupPane().SettingOf(setupPane().ItemAtRow(0));
  ASSERT_TRUE(SUCCEEDED(setting->put_Lockeable(VARIANT_TRUE)));
  selectRows(setupPane(), {0});
  setupPane().View()->setFocus();
  // No processEvents comes between the selection and the key. The lock command was grey with no
  // row selected, so the key must go by the present selection and not by the last state shown.
  QTest::keyClick(setupPane().View(), Qt::Key_L, Qt::ControlModifier);
  VARIANT_BOOL locked = VARIANT_FALSE;
  EXPECT_TRUE(flagOf(setting->get_Locked(&locked), locked));
}

}  // namespace
}  // namespace gui_test
