/*
 * Checks the My System pane, which lists three facts about the workspace's BIOS, against what the
 * workspace reports. Most tests open a workspace through the fixture, select the tree's My System
 * item to bring the pane up, and then read its cells, tips and command states. The failure test
 * instead puts a decorated server in place before the workspace is made, so that the pane meets a
 * failing getter while it fills its rows.
 */
#include "ServerDecorator.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/frame/CommandIds.h"
#include "gui/panes/MySystemView.h"
#include "gui/panes/PaneTooltip.h"
#include "pane_fixture.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

TEST_F(PaneFixture, MySystemShowsTheThreeFactsExactlyAsTheWorkspaceReportsThem) {
  QrnRightView& view = open(Release::Plain, SUB_SYS_MASK_CMOS);
  select(WRAPPER_MY_SYSTEM_MENU_ITEM);
  MySystemView& pane = *view.mySystemPane();
  ASSERT_EQ(pane.RowCount(), 3);
  CComBSTR path, id, date;
  ASSERT_TRUE(SUCCEEDED(workspace()->get_MapFilePath(&path)));
  ASSERT_TRUE(SUCCEEDED(workspace()->get_BIOSID(&id)));
  ASSERT_TRUE(SUCCEEDED(workspace()->get_BIOSBuildDate(&date)));
  const struct {
    QString label;
    QString value;
    QString help;
  } rows[] = {
      {QStringLiteral("qRN BIOS File"), toQString(path),
       QStringLiteral("Quarnel BIOS file used in this workspace")},
      {QStringLiteral("BIOS ID"), toQString(id),
       QStringLiteral("BIOS ID of the BIOS used in this workspace")},
      {QStringLiteral("BIOS Build Date"), toQString(date),
       QStringLiteral("Build date of the BIOS used in this workspace")},
  };
  // Guards the comparison in the loop, which an empty path on both sides would also satisfy.
  EXPECT_FALSE(toQString(path).isEmpty());
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const HTREEITEM item = pane.ItemAtRow(row);
    EXPECT_EQ(pane.GetCellText(item, 2), rows[row].label);
    EXPECT_EQ(pane.GetCellText(item, 3), rows[row].value);
    for (int column : {0, 2, 3}) EXPECT_EQ(pane.GetCellEditor(item, column), OXET_NOEDIT);
    // Every cell of the row has the row's help text as its tip.
    for (int column : {1, 2, 3}) EXPECT_EQ(pane.GetTipText(cellCentre(pane, row, column)), rows[row].help);
  }
  EXPECT_EQ(pane.GetTipText(QPoint(5, pane.View()->viewport()->height() - 2)), std::nullopt);
}

TEST_F(PaneFixture, MySystemHasFourColumnsAndNoEditing) {
  QrnRightView& view = open(Release::Plain, SUB_SYS_MASK_CMOS);
  select(WRAPPER_MY_SYSTEM_MENU_ITEM);
  MySystemView& pane = *view.mySystemPane();
  ASSERT_EQ(pane.ColumnCount(), 4);
  const int widths[] = {0, 26, 180, 180};
  for (int column = 0; column < 4; ++column) EXPECT_EQ(pane.GetColumnWidth(column), widths[column]);
  EXPECT_EQ(pane.GetExtendedStyle() & ListPane::kPaneExtendedStyle, ListPane::kPaneExtendedStyle);
  // A row is selected first, so that the grey edit command can't be put down to an empty
  // selection.
  selectRows(pane, {0});
  EXPECT_FALSE(enabled(ID_EDIT_VALUE));
  // Called directly, past the grey command, so the pane itself has to refuse to edit.
  pane.EditSelected();
  EXPECT_FALSE(pane.IsEditing());
  EXPECT_TRUE(pane.BuildContextMenu(cellCentre(pane, 0, 2)).isEmpty());
  run(ID_EDIT_SELECT_ALL);
  EXPECT_EQ(pane.SelectedCount(), 3);
}

TEST_F(PaneFixture, HoveringAMySystemRowShowsItsHelpAsTheTooltip) {
  QrnRightView& view = open(Release::Plain, SUB_SYS_MASK_CMOS);
  select(WRAPPER_MY_SYSTEM_MENU_ITEM);
  MySystemView& pane = *view.mySystemPane();
  PaneTooltip& tip = *view.tooltip();
  QTest::mouseMove(pane.View()->viewport(), cellCentre(pane, 2, 2));
  // Moving the mouse only makes the tip pending; this shows it at once, so the test needn't wait.
  // Row 2 is the third one, the build date.
  tip.showPendingTip();
  EXPECT_EQ(tip.shownText(), PaneTooltip::richTextOf(loadString(IDS_BIOS_BUILD_DATE_HELP)));
}

// One getter made to fail. The pane reads the file path, the ID and the build date in that order,
// so the failing getter's position, counted from 0, is also the number of rows left.
struct FailedFact {
  const char* name;
  HRESULT (IWorkspace::*getter)(BSTR*);
  int rowsBefore;  // the rows read before the failing one
};
// GoogleTest finds this by its name and argument type and prints the case's name instead of the
// struct's bytes.
void PrintTo(const FailedFact& fact, std::ostream* out) { *out << fact.name; }

class MySystemReadFailureTest : public PaneFixture, public ::testing::WithParamInterface<FailedFact> {};

TEST_P(MySystemReadFailureTest, Shows192AndKeepsOnlyTheRowsReadBeforeIt) {
  ServerFaults faults;
  faults.failingTextGetter = GetParam().getter;
  ASSERT_TRUE(start());
  // The decorated server must be in use before fileNew(), because the pane reads its facts from
  // the workspace made there. The fixture's open() would leave no room for this step between
  // start() and fileNew().
  app->useServer(decorateServer(app->server(), faults));
  newFrom(release(Release::Plain), SUB_SYS_MASK_CMOS);
  // The new workspace's tree selects My System, its first item.
  prompter.expectBox(loadString(IDS_OPERATION_FAILED), MB_ICONERROR);
  ASSERT_TRUE(app->fileNew());
  prompter.verifyAllAsked();
  QrnRightView& view = rightView();
  ASSERT_EQ(view.shownPane(), view.mySystemPane());
  MySystemView& pane = *view.mySystemPane();
  const int labels[] = {IDS_QRN_BIOS_FILE, IDS_BIOS_ID, IDS_BIOS_BUILD_DATE};
  const int helps[] = {IDS_QRN_BIOS_FILE_HELP, IDS_BIOS_ID_HELP, IDS_BIOS_BUILD_DATE_HELP};
  ASSERT_EQ(pane.RowCount(), GetParam().rowsBefore);
  // When the first getter fails there are no rows and this loop doesn't run; the row count above
  // is then the check.
  for (int row = 0; row < GetParam().rowsBefore; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(pane.GetCellText(pane.ItemAtRow(row), 2), loadString(labels[row]));
    EXPECT_EQ(pane.GetTipText(cellCentre(pane, row, 2)), loadString(helps[row]));
  }
}

INSTANTIATE_TEST_SUITE_P(Facts, MySystemReadFailureTest,
                         ::testing::Values(FailedFact{"MapFilePath", &IWorkspace::get_MapFilePath, 0},
                                           FailedFact{"BiosId", &IWorkspace::get_BIOSID, 1},
                                           FailedFact{"BuildDate", &IWorkspace::get_BIOSBuildDate, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gui_test
