// Type-ahead on column-0 texts: the wrap from the focused row, a longer text
// staying on a focused row that matches, Ctrl held, too few rows, and the
// typed text emptied when the reset timer fires.

#include <string>
#include <vector>

#include "gui/treelist/tests/TreeListFixture.h"

namespace {

// Rows: 0 Alpha, 1 Bravo, 2 Boot, 3 Charlie, 4 Bolt, 5 Delta.
struct TypeAheadCase {
  std::string name;
  int focusedRow;  // -1: no focused row
  std::vector<Qt::Key> keys;
  // Sent with each key of the case.
  Qt::KeyboardModifiers modifiers;
  int selectedRow;  // the one selected row afterwards; -1 none
};

void PrintTo(const TypeAheadCase& c, std::ostream* os) { *os << c.name; }

class TypeAheadTest : public TreeListFixture, public ::testing::WithParamInterface<TypeAheadCase> {};

// Focus is set by a plain click, which also selects the row; that is why a search without a match
// still expects the focused row as selected. With focusedRow -1 no click is made and the search
// starts with no selection.
TEST_P(TypeAheadTest, KeysMoveTheSelection) {
  const TypeAheadCase& c = GetParam();
  if (c.focusedRow >= 0) Click(CellPoint(c.focusedRow, 1));
  for (Qt::Key key : c.keys) QTest::keyClick(View(), key, c.modifiers);
  const std::vector<int> expected = c.selectedRow >= 0 ? std::vector<int>{c.selectedRow} : std::vector<int>{};
  EXPECT_EQ(SelectedRows(), expected);
  if (c.selectedRow >= 0) {
    EXPECT_EQ(View()->FocusedRow(), c.selectedRow);
  }
}

// A single letter searches from the row after the focused one, a longer text from the focused row
// itself. From row 1, B goes to 2 Boot, and BO still matches there, so it stays. From row 0, B
// stops at 1 Bravo, which BO does not match, so the search goes on to 2. From row 4, B passes 5
// and 0 and wraps to 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypeAheadTest,
    ::testing::Values(TypeAheadCase{"BMovesToTheNextRowStartingWithB", 0, {Qt::Key_B}, Qt::NoModifier, 1},
                      TypeAheadCase{"BThenOSearchesOnForBO", 0, {Qt::Key_B, Qt::Key_O}, Qt::NoModifier, 2},
                      TypeAheadCase{
                          "BOStaysOnAFocusedRowThatMatches", 1, {Qt::Key_B, Qt::Key_O}, Qt::NoModifier, 2},
                      TypeAheadCase{"OneLetterSkipsTheFocusedRow", 2, {Qt::Key_B}, Qt::NoModifier, 4},
                      TypeAheadCase{"SearchWrapsPastTheLastRow", 4, {Qt::Key_B}, Qt::NoModifier, 1},
                      TypeAheadCase{"NoMatchLeavesTheSelection", 3, {Qt::Key_Z}, Qt::NoModifier, 3},
                      TypeAheadCase{"WithoutAFocusedRowSearchesFromRow0", -1, {Qt::Key_C}, Qt::NoModifier, 3},
                      TypeAheadCase{"LowerCaseTextMatches", 0, {Qt::Key_D}, Qt::NoModifier, 5}),
    [](const auto& info) { return info.param.name; });

TEST_F(TreeListFixture, CtrlHeldTypesNothing) {
  Click(CellPoint(0, 1));
  QTest::keyClick(View(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  EXPECT_TRUE(View()->TypeAheadText().isEmpty());
  // Alt keeps the letter out of the typed text just as Ctrl does.
  QTest::keyClick(View(), Qt::Key_B, Qt::AltModifier);
  EXPECT_TRUE(View()->TypeAheadText().isEmpty());
}

TEST_F(TreeListFixture, ASingleRowTypesNothing) {
  for (size_t i = 1; i < items_.size(); ++i) ctrl_->RemoveItem(items_[i]);
  ASSERT_EQ(ctrl_->RowCount(), 1);
  // The row left over is Alpha, which A would match, so the empty selection shows that no search
  // ran.
  QTest::keyClick(View(), Qt::Key_A);
  EXPECT_TRUE(View()->TypeAheadText().isEmpty());
  EXPECT_TRUE(SelectedRows().empty());
}

TEST_F(TreeListFixture, TheResetTimerEmptiesTheTypedText) {
  Click(CellPoint(0, 1));
  QTest::keyClick(View(), Qt::Key_B);
  EXPECT_EQ(View()->TypeAheadText(), "B");
  EXPECT_TRUE(View()->TypeAheadTimer()->isActive());
  EXPECT_EQ(View()->TypeAheadTimer()->interval(), 500);
  // Emitting the signal by name runs the reset at once, without waiting out the 500 ms.
  QMetaObject::invokeMethod(View()->TypeAheadTimer(), "timeout");
  EXPECT_TRUE(View()->TypeAheadText().isEmpty());
  // After the reset, O alone finds nothing and B starts afresh from Bravo.
  QTest::keyClick(View(), Qt::Key_O);
  EXPECT_EQ(View()->TypeAheadText(), "O");
  // Had the B been kept, the text would be BO and the selection would have moved to row 2.
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  QMetaObject::invokeMethod(View()->TypeAheadTimer(), "timeout");
  QTest::keyClick(View(), Qt::Key_B);
  EXPECT_EQ(SelectedRows(), std::vector<int>{2});
}

TEST_F(TreeListFixture, HiddenRowsAreNotSearched) {
  Click(CellPoint(0, 1));
  ctrl_->HideItem(items_[1], true);
  QTest::keyClick(View(), Qt::Key_B);
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  // Row 1 alone proves little, since Boot moves up into it once Bravo is hidden; the item tells
  // them apart.
  EXPECT_EQ(ctrl_->ItemAtRow(1), items_[2]);
}

}  // namespace
