// Item tips and help tips under a real pointer: resting on a cut cell shows
// its whole text over the cell beside the row's help tip, and both stay.

#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include "XServer.h"
#include "gui/panes/MySystemView.h"
#include "gui/panes/PaneTooltip.h"
#include "gui/panes/SMBIOSListView.h"
#include "gui/treelist/ItemTip.h"
#include "pane_fixture.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

enum class CutCell { MySystemPath, SetupName, SmbiosQuestion };

struct TipCase {
  const char* name;
  CutCell cell;
};

void PrintTo(const TipCase& c, std::ostream* out) { *out << c.name; }

class XcbItemTipTest : public OnXServer<PaneFixture>, public ::testing::WithParamInterface<TipCase> {
 protected:
  struct Shown {
    ListPane* pane = nullptr;
    int row = 0;
    int column = 0;
  };

  // The pane of the case, shown, with a cut cell at the row and column answered.
  Shown showCutCell(CutCell cell) {
    QrnRightView& view = open(Release::FanControl, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
    switch (cell) {
      case CutCell::MySystemPath:
        select(WRAPPER_MY_SYSTEM_MENU_ITEM);
        return {view.mySystemPane(), 0, 3};
      case CutCell::SetupName:
        selectSetupGroup();
        // A column the user made narrower than its names.
        setupPane().SetColumnWidth(CMOSListView::kItemColumn, 40);
        return {&setupPane(), 0, CMOSListView::kItemColumn};
      case CutCell::SmbiosQuestion: {
        select(WRAPPER_SMBIOS_MENU_ITEM);
        SMBIOSListView& pane = *view.smbiosPane();
        // A prompt with a question as long as it may be.
        const QString question =
            QStringLiteral("Enter the serial number printed on the labels under the computer case");
        EXPECT_EQ(question.size(), 69);
        CComPtr<ISmbiosNode> node = pane.rowWrapper(pane.ItemAtRow(1))->node();
        EXPECT_TRUE(SUCCEEDED(node->put_Prompt(VARIANT_TRUE)));
        EXPECT_TRUE(SUCCEEDED(node->put_Value(toBstr(question))));
        EXPECT_TRUE(pane.ShowStrings(nullptr));
        return {&pane, 1, SMBIOSListView::kValueColumn};
      }
    }
    return {};
  }
};

TEST_P(XcbItemTipTest, RestingOnACutCellShowsItsWholeTextBesideTheHelpTip) {
  const Shown shown = showCutCell(GetParam().cell);
  ASSERT_NE(shown.pane, nullptr);
  ListPane& pane = *shown.pane;
  QWidget& rows = *pane.View()->viewport();
  const QPoint cell = cellCentre(pane, shown.row, shown.column);
  const auto cut = pane.GetItemTipInfo(cell);
  ASSERT_TRUE(cut.has_value()) << "the cell's text fits";
  ASSERT_EQ(cut->text, pane.GetCellText(pane.ItemAtRow(shown.row), shown.column));
  const std::optional<QString> help = pane.GetTipText(cell);
  ASSERT_TRUE(help.has_value());

  CItemTip& itemTip = *pane.View()->ItemTipWindow();
  const QPoint offTheControl(window().width() / 2, 5);
  const auto bothTipsShow = [&] {
    movePointer(rows, cell);
    return waitFor([&] { return itemTip.isVisible() && QToolTip::isVisible(); },
                   "the item and help tips to show");
  };
  movePointer(window(), offTheControl);
  ASSERT_TRUE(bothTipsShow()) << "item tip shown: " << itemTip.isVisible()
                              << ", help tip shown: " << QToolTip::isVisible();
  EXPECT_EQ(itemTip.Info().text, cut->text);
  EXPECT_EQ(QToolTip::text(), PaneTooltip::richTextOf(*help));
  // Still there a while after the item tip is on the screen, the pointer resting under it.
  ASSERT_TRUE(waitFor([&] { return itemTip.windowHandle() && itemTip.windowHandle()->isExposed(); },
                      "the item tip to be on the screen"));
  // This fixed while is what the test shows: the tips stay up for a second.
  QTest::qWait(1000);
  EXPECT_TRUE(itemTip.isVisible());
  EXPECT_TRUE(QToolTip::isVisible());

  // Off the cut cell the item tip goes.
  movePointer(rows, cellCentre(pane, shown.row, 1));
  EXPECT_TRUE(waitFor([&] { return !itemTip.isVisible(); }, "the item tip to go off the cut cell"));

  // Off the item tip to anywhere but its control, it goes too: here off the program's windows.
  ASSERT_TRUE(bothTipsShow());
  const QPoint desktop = window().screen()->geometry().topLeft() + QPoint(10, 10);
  ASSERT_FALSE(window().frameGeometry().contains(desktop));
  movePointer(window(), window().mapFromGlobal(desktop));
  EXPECT_TRUE(waitFor([&] { return !itemTip.isVisible(); }, "the item tip to go off the control"));
}

INSTANTIATE_TEST_SUITE_P(Cells, XcbItemTipTest,
                         ::testing::Values(TipCase{"MySystemPath", CutCell::MySystemPath},
                                           TipCase{"SetupName", CutCell::SetupName},
                                           TipCase{"SmbiosQuestion", CutCell::SmbiosQuestion}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gui_test
