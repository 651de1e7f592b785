// Mouse selection rules of the control: plain, Ctrl and Shift clicks on a row,
// in the item's 19-pixel indent and below the last row, against the selected
// rows and the anchor; select all; the view's own keyboard selection.

#include <string>
#include <vector>

#include "gui/treelist/tests/TreeListFixture.h"

namespace {

enum class Place { Row, Indent, Below };

// One mouse click. The row counts only for Row and Indent; a Below step passes 0 there, without
// effect.
struct ClickStep {
  Place place;
  int row;
  Qt::KeyboardModifiers modifiers;
};

ClickStep Plain(int row) { return {Place::Row, row, Qt::NoModifier}; }
ClickStep Ctrl(int row) { return {Place::Row, row, Qt::ControlModifier}; }
ClickStep Shift(int row) { return {Place::Row, row, Qt::ShiftModifier}; }

// Results of AnchorRow() that are no row. Both are negative, so neither can be mistaken for row 0,
// and they differ because a later Shift click ranges from a root anchor but not from a missing
// one.
constexpr int kNoAnchor = -2;
constexpr int kRootAnchor = -1;

struct SelectionCase {
  std::string name;
  std::vector<ClickStep> clicks;
  // Compared as a whole vector with SelectedRows(), so the rows must stand in ascending order.
  std::vector<int> selected;
  int anchor;
};

// GoogleTest finds this by argument-dependent lookup and names the case in a failure; without it
// the struct would be printed as raw bytes.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class SelectionTest : public TreeListFixture, public ::testing::WithParamInterface<SelectionCase> {};

// Replays the clicks in order on one control and checks only the end state, so an earlier click
// shows only through what it leaves behind.
TEST_P(SelectionTest, ClicksLeaveTheSelectionAndAnchor) {
  for (const ClickStep& step : GetParam().clicks) {
    QPoint point;
    switch (step.place) {
      case Place::Row:
        point = CellPoint(step.row, 1);
        break;
      case Place::Indent:
        // An offset of 10 falls inside the 19-pixel indent: at the height of the row, but not on
        // its content.
        point = CellPoint(step.row, 1, 10);
        break;
      case Place::Below:
        point = BelowLastRow();
        break;
    }
    Click(point, step.modifiers);
  }
  EXPECT_EQ(SelectedRows(), GetParam().selected);
  EXPECT_EQ(AnchorRow(), GetParam().anchor);
}

// Ctrl moves the anchor even when it deselects: after Plain(1), Ctrl(3), Ctrl(4), Ctrl(3) rows 1
// and 4 remain and the anchor is 3. On the first selected row it empties the whole selection, so
// Plain(1), Ctrl(3), Ctrl(1) loses row 3 too. Shift replaces the selection with the range from the
// anchor: from anchor 2, Shift(5) gives 2 to 5 and Shift(1) then gives 1 and 2. The root anchor
// lies before row 0, so Shift(3) from it gives 0 to 3. The lambda turns the names into test names,
// which must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Clicks, SelectionTest,
    ::testing::Values(
        SelectionCase{"PlainClickSelectsJustThatRow", {Plain(1), Plain(3)}, {3}, kNoAnchor},
        SelectionCase{
            "PlainClickInTheIndentClears", {Plain(1), {Place::Indent, 3, Qt::NoModifier}}, {}, kNoAnchor},
        SelectionCase{
            "PlainClickBelowTheLastRowClears", {Plain(1), {Place::Below, 0, Qt::NoModifier}}, {}, kNoAnchor},
        SelectionCase{"CtrlOnAnUnselectedRowAddsItAndAnchors", {Plain(1), Ctrl(3)}, {1, 3}, 3},
        SelectionCase{"CtrlOnASelectedRowRemovesJustIt", {Plain(1), Ctrl(3), Ctrl(4), Ctrl(3)}, {1, 4}, 3},
        SelectionCase{"CtrlOnTheFirstSelectedRowLeavesNone", {Plain(1), Ctrl(3), Ctrl(1)}, {}, 1},
        SelectionCase{"CtrlRow2ThenShiftRow5SelectsTheRange", {Ctrl(2), Shift(5)}, {2, 3, 4, 5}, 2},
        SelectionCase{"AFurtherShiftKeepsTheAnchor", {Ctrl(2), Shift(5), Shift(1)}, {1, 2}, 2},
        SelectionCase{"ShiftWithNothingSelectedActsLikeAPlainClick", {Shift(3)}, {3}, kNoAnchor},
        SelectionCase{"ShiftWithoutAnchorStartsAtTheFirstSelected", {Plain(1), Shift(4)}, {1, 2, 3, 4}, 1},
        SelectionCase{
            "ShiftOnTheFirstSelectedRowRangesFromTheAnchor", {Plain(2), Ctrl(4), Shift(2)}, {2, 3, 4}, 4},
        SelectionCase{"CtrlBelowTheLastRowAnchorsAtTheRoot",
                      {Plain(2), {Place::Below, 0, Qt::ControlModifier}, Shift(3)},
                      {0, 1, 2, 3},
                      kRootAnchor},
        SelectionCase{"ShiftBelowTheLastRowRangesUpToTheRootBeforeRow0",
                      {Ctrl(3), {Place::Below, 0, Qt::ShiftModifier}},
                      {0, 1, 2, 3},
                      3}),
    [](const auto& info) { return info.param.name; });

TEST_F(TreeListFixture, SelectAllSelectsEveryRowAndKeepsTheAnchor) {
  // Ctrl is needed here, as a plain click would leave no anchor to keep.
  Click(CellPoint(1, 1), Qt::ControlModifier);
  ctrl_->SelectAllItems();
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(AnchorRow(), 1);
}

TEST_F(TreeListFixture, AShiftClickRangeIsOneSelectionRange) {
  Click(CellPoint(1, 1), Qt::ControlModifier);
  Click(CellPoint(5, 1), Qt::ShiftModifier);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2, 3, 4, 5}));
  // The size of a QItemSelection is its number of ranges, not of rows, so 1 means that the five
  // rows were selected as one block.
  EXPECT_EQ(View()->selectionModel()->selection().size(), 1);
  Click(CellPoint(0, 1), Qt::ShiftModifier);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1}));
  EXPECT_EQ(View()->selectionModel()->selection().size(), 1);
}

TEST_F(TreeListFixture, SelectedItemsComeInRowOrderAndOnlyForWholeRows) {
  Click(CellPoint(1, 1), Qt::ControlModifier);
  Click(CellPoint(3, 1), Qt::ShiftModifier);
  Click(CellPoint(5, 1), Qt::ControlModifier);
  // A cell of another row alone does not select its row.
  View()->selectionModel()->select(View()->model()->index(4, 1), QItemSelectionModel::Select);
  // Row 4 has only its column-1 cell selected and must be missing here.
  EXPECT_EQ(ctrl_->SelectedItems(), (std::vector<HTREEITEM>{items_[1], items_[2], items_[3], items_[5]}));
  // Stepping with TVGN_NEXTSELECTED must visit the same items in the same order as the list from
  // SelectedItems().
  std::vector<HTREEITEM> stepped;
  for (HTREEITEM item = ctrl_->FirstSelectedItem(); item;
       item = ctrl_->GetRelatedItem(item, TVGN_NEXTSELECTED))
    stepped.push_back(item);
  EXPECT_EQ(ctrl_->SelectedItems(), stepped);
}

TEST_F(TreeListFixture, SelectAllSkipsHiddenItems) {
  ctrl_->HideItem(items_[2], true);
  ctrl_->SelectAllItems();
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  // Asked by item, because the hidden item has no row: six items leave rows 0 to 4, and row 2 now
  // belongs to the next item.
  EXPECT_FALSE(ctrl_->GetItemState(items_[2], TVIS_SELECTED));
}

TEST_F(TreeListFixture, ShiftArrowExtendsTheSelectionAsTheViewDoes) {
  Click(CellPoint(1, 1));
  QTest::keyClick(View(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(View(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2, 3}));
}

TEST_F(TreeListFixture, WithoutMultipleSelectionModifiersActLikePlainClicks) {
  // The first argument holds the style bits to remove, the second those to add.
  ctrl_->ModifyExtendedStyle(TVOXS_MULTISEL, 0);
  Click(CellPoint(1, 1));
  Click(CellPoint(3, 1), Qt::ControlModifier);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{3}));
  ctrl_->SelectAllItems();
  EXPECT_EQ(SelectedRows().size(), 1u);
}

TEST_F(TreeListFixture, SelectCaretAddsAndNullClearsEverything) {
  ASSERT_TRUE(ctrl_->SelectCaret(items_[1]));
  ASSERT_TRUE(ctrl_->SelectCaret(items_[4]));
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 4}));
  EXPECT_EQ(ctrl_->GetItemState(items_[4], TVIS_FOCUSED), TVIS_FOCUSED);
  EXPECT_EQ(ctrl_->GetRelatedItem(TVI_ROOT, TVGN_CARET), items_[4]);
  // A null item drops the caret and also deselects rows 1 and 4, which the two earlier calls had
  // added up.
  ctrl_->SelectCaret(nullptr);
  EXPECT_TRUE(SelectedRows().empty());
  EXPECT_EQ(ctrl_->GetRelatedItem(TVI_ROOT, TVGN_CARET), nullptr);
}

// Row 4 is clicked before row 2, so the expected range 2 to 5 shows that the first selected row
// goes by position and not by the order of the clicks.
TEST_F(TreeListFixture, ClearAnchorMakesShiftStartAtTheFirstSelected) {
  Click(CellPoint(4, 1), Qt::ControlModifier);
  Click(CellPoint(2, 1), Qt::ControlModifier);
  ctrl_->ClearAnchor();
  Click(CellPoint(5, 1), Qt::ShiftModifier);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(TreeListFixture, DeletingTheAnchorForgetsIt) {
  Click(CellPoint(3, 1), Qt::ControlModifier);
  ctrl_->RemoveItem(items_[3]);
  EXPECT_EQ(ctrl_->GetAnchor(), nullptr);
  // With the anchor item gone, Shift must select row 1 alone and not range to where row 3 was.
  Click(CellPoint(1, 1), Qt::ShiftModifier);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
}

}  // namespace
