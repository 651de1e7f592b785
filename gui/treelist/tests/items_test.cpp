// Items and rows: hidden items, collapsed parents, expand and collapse with
// their signals, deletion signals, columns, insert positions and sorting,
// cells and their editors, related items over a multi-selection.

#include <QHeaderView>
#include <QSignalSpy>
#include <functional>
#include <string>
#include <vector>

#include "gui/treelist/tests/TreeListFixture.h"

namespace {

// Walks the rows through ItemAtRow, so the texts come in display order and leave out hidden items
// and children of collapsed parents. Comparing the result checks row count, order and column 0
// text at once.
std::vector<QString> RowTexts(const CTreeListCtrl& ctrl) {
  std::vector<QString> texts;
  for (int r = 0; r < ctrl.RowCount(); ++r) texts.push_back(ctrl.GetCellText(ctrl.ItemAtRow(r), 0));
  return texts;
}

using Texts = std::vector<QString>;

}  // namespace

// Sits outside the unnamed namespace because gtest finds PrintTo by argument-dependent lookup,
// which searches the global namespace where QString lives. Failed comparisons then print readable
// text.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

TEST_F(TreeListFixture, AHiddenItemHasNoRowButStaysAnItem) {
  ASSERT_TRUE(ctrl_->HideItem(items_[1], true));
  EXPECT_EQ(ctrl_->ItemCount(), 6);
  EXPECT_EQ(RowTexts(*ctrl_), (Texts{"Alpha", "Boot", "Charlie", "Bolt", "Delta"}));
  EXPECT_EQ(ctrl_->RowOfItem(items_[1]), -1);
  // The caret needs a row to land on, so a hidden item is refused.
  EXPECT_FALSE(ctrl_->SelectCaret(items_[1]));
  ctrl_->HideItem(items_[1], false);
  // Shown again, Bravo returns to its old place between Alpha and Boot, not to the end.
  EXPECT_EQ(ctrl_->RowOfItem(items_[1]), 1);
}

TEST_F(TreeListFixture, ChildrenOfACollapsedParentHaveNoRowsUntilItExpands) {
  QSignalSpy expanding(ctrl_, &CTreeListCtrl::itemExpanding);
  QSignalSpy expanded(ctrl_, &CTreeListCtrl::itemExpanded);
  HTREEITEM child = ctrl_->AddItem("Child", items_[1]);
  ctrl_->AddItem("Grandchild", child);
  // Six items plus two make eight, but both new ones lie beneath the collapsed Bravo, so the row
  // count stays at six.
  EXPECT_EQ(ctrl_->ItemCount(), 8);
  EXPECT_EQ(ctrl_->RowCount(), 6);
  ASSERT_TRUE(ctrl_->ExpandItem(items_[1], TVE_EXPAND));
  // Grandchild is still absent here: expanding Bravo opens one level, and Child is itself
  // collapsed.
  EXPECT_EQ(RowTexts(*ctrl_), (Texts{"Alpha", "Bravo", "Child", "Boot", "Charlie", "Bolt", "Delta"}));
  ASSERT_TRUE(ctrl_->ExpandItem(child, TVE_TOGGLE));
  // A toggle on a collapsed item expands it. The rows are now Alpha 0, Bravo 1, Child 2,
  // Grandchild 3.
  EXPECT_EQ(ctrl_->RowOfItem(ctrl_->GetRelatedItem(child, TVGN_CHILD)), 3);
  EXPECT_EQ(ctrl_->GetItemState(child, TVIS_EXPANDED | TVIS_EXPANDEDONCE), TVIS_EXPANDED | TVIS_EXPANDEDONCE);
  // Collapsing the top removes its whole subtree's rows; the child keeps its own flag.
  ASSERT_TRUE(ctrl_->ExpandItem(items_[1], TVE_COLLAPSE));
  EXPECT_EQ(ctrl_->RowCount(), 6);
  ASSERT_TRUE(ctrl_->ExpandItem(items_[1], TVE_EXPAND));
  // One expand brings back two rows, Child and Grandchild, because Child was still flagged as
  // expanded while Bravo was closed.
  EXPECT_EQ(ctrl_->RowCount(), 8);
  // Four calls succeeded: expand, toggle, collapse, expand. Each sends one signal before the
  // change and one after it.
  EXPECT_EQ(expanding.count(), 4);
  EXPECT_EQ(expanded.count(), 4);
  EXPECT_EQ(expanded.at(0).at(0).value<HTREEITEM>(), items_[1]);
  EXPECT_EQ(expanded.at(0).at(1).toUInt(), TVE_EXPAND);
}

TEST_F(TreeListFixture, AnExpandCancelledByTheHookChangesNothing) {
  ctrl_->AddItem("Child", items_[2]);
  QSignalSpy expanded(ctrl_, &CTreeListCtrl::itemExpanded);
  // The answer comes back through the pointer, so the slot has to run before the emit returns.
  // Sender and receiver share a thread here, which makes the default connection a direct call.
  QObject::connect(ctrl_, &CTreeListCtrl::itemExpanding, ctrl_,
                   [](HTREEITEM, UINT, bool* cancel) { *cancel = true; });
  EXPECT_FALSE(ctrl_->ExpandItem(items_[2], TVE_EXPAND));
  EXPECT_EQ(ctrl_->RowCount(), 6);
  // Neither the flag nor the rows may change on a cancel, and the signal that reports a finished
  // expansion must stay silent.
  EXPECT_EQ(ctrl_->GetItemState(items_[2], TVIS_EXPANDED), 0u);
  EXPECT_EQ(expanded.count(), 0);
}

TEST_F(TreeListFixture, ExpandRefusesBadHandlesAndCodes) {
  EXPECT_FALSE(ctrl_->ExpandItem(nullptr, TVE_EXPAND));
  // TVI_FIRST marks an insert position and names no item. It is not null, so a null check alone
  // would let it through.
  EXPECT_FALSE(ctrl_->ExpandItem(TVI_FIRST, TVE_EXPAND));
  EXPECT_FALSE(ctrl_->ExpandItem(items_[0], 7));
}

TEST_F(TreeListFixture, RemoveAllItemsSignalsTheRootOnce) {
  QSignalSpy deleting(ctrl_, &CTreeListCtrl::itemDeleting);
  ctrl_->AddItem("Child", items_[0]);
  ASSERT_TRUE(ctrl_->RemoveAllItems());
  // One signal carrying TVI_ROOT stands for all seven items. A listener that keeps data per item
  // must read it as "everything goes" and not wait for a signal for each handle.
  ASSERT_EQ(deleting.count(), 1);
  EXPECT_EQ(deleting.at(0).at(0).value<HTREEITEM>(), TVI_ROOT);
  EXPECT_EQ(ctrl_->ItemCount(), 0);
  EXPECT_EQ(ctrl_->RowCount(), 0);
  EXPECT_EQ(ctrl_->ColumnCount(), 4);
  EXPECT_EQ(ctrl_->GetItemParam(items_[0]), 0u);  // stale handles are refused, not followed
}

TEST_F(TreeListFixture, TheHandleAskedAboutLastIsRefusedOnceDeleted) {
  ctrl_->SetItemParam(items_[2], 42);
  // This read makes items_[2] the handle looked up last. If the control remembered that lookup
  // past the deletion, the next read would answer 42 instead of 0.
  ASSERT_EQ(ctrl_->GetItemParam(items_[2]), 42u);
  ASSERT_TRUE(ctrl_->RemoveItem(items_[2]));
  EXPECT_EQ(ctrl_->GetItemParam(items_[2]), 0u);
  EXPECT_EQ(ctrl_->RowOfItem(items_[2]), -1);
}

TEST_F(TreeListFixture, RemoveItemSignalsEachItemOfItsSubtreeWithItsData) {
  HTREEITEM child = ctrl_->AddItem("Child", items_[3], TVI_LAST, 77);
  // The parent is reported before its child, and each signal carries the item's data, so a
  // listener can release what the data refers to without asking the control.
  QSignalSpy deleting(ctrl_, &CTreeListCtrl::itemDeleting);
  ASSERT_TRUE(ctrl_->RemoveItem(items_[3]));
  ASSERT_EQ(deleting.count(), 2);
  EXPECT_EQ(deleting.at(0).at(0).value<HTREEITEM>(), items_[3]);
  // Item data in the fixture is 100 plus the index, so Charlie at index 3 carries 103.
  EXPECT_EQ(deleting.at(0).at(1).value<ItemParam>(), 103u);
  EXPECT_EQ(deleting.at(1).at(0).value<HTREEITEM>(), child);
  EXPECT_EQ(deleting.at(1).at(1).value<ItemParam>(), 77u);
  EXPECT_EQ(ctrl_->ItemCount(), 5);
  EXPECT_EQ(RowTexts(*ctrl_), (Texts{"Alpha", "Bravo", "Boot", "Bolt", "Delta"}));
  // The handle is stale after the first removal, so a second one reports failure.
  EXPECT_FALSE(ctrl_->RemoveItem(items_[3]));
}

TEST_F(TreeListFixture, RemoveColumn0DeletesEveryItemFirst) {
  QSignalSpy deleting(ctrl_, &CTreeListCtrl::itemDeleting);
  ASSERT_TRUE(ctrl_->RemoveColumn(0));
  // The six items go with a single signal, as in RemoveAllItems, rather than one for each item.
  EXPECT_EQ(deleting.count(), 1);
  EXPECT_EQ(ctrl_->ItemCount(), 0);
  // Removing column 0 takes the other three columns with it, so a caller has to add columns again
  // before refilling.
  EXPECT_EQ(ctrl_->ColumnCount(), 0);
}

TEST_F(TreeListFixture, RemoveColumnAbove0DropsThatCellFromEveryItem) {
  // Marks the cell to the right of the column about to go. Its text must move from index 3 to
  // index 2 along with its column, while index 1 stays as it was.
  ctrl_->SetCell(items_[0], 3, OX_SUBITEM_TEXT, "third");
  ASSERT_TRUE(ctrl_->RemoveColumn(2));
  EXPECT_EQ(ctrl_->ColumnCount(), 3);
  EXPECT_EQ(ctrl_->GetCellText(items_[0], 2), "third");
  EXPECT_EQ(ctrl_->GetCellText(items_[0], 1), "Alpha");
  EXPECT_EQ(ctrl_->ItemCount(), 6);
  EXPECT_FALSE(ctrl_->RemoveColumn(9));
}

TEST_F(TreeListFixture, RelatedItemsOverAMultiSelection) {
  // Selects in the order 4, 1, 3, so the expectations below can tell row order from the order of
  // selection: the walk must give 1, 3, 4.
  ctrl_->SelectCaret(items_[4]);
  ctrl_->SelectCaret(items_[1]);
  ctrl_->SelectCaret(items_[3]);
  EXPECT_EQ(ctrl_->FirstSelectedItem(), items_[1]);
  EXPECT_EQ(ctrl_->GetRelatedItem(TVI_ROOT, TVGN_FIRSTSELECTED), items_[1]);
  EXPECT_EQ(ctrl_->GetRelatedItem(items_[1], TVGN_NEXTSELECTED), items_[3]);
  EXPECT_EQ(ctrl_->GetRelatedItem(items_[3], TVGN_NEXTSELECTED), items_[4]);
  EXPECT_EQ(ctrl_->GetRelatedItem(items_[4], TVGN_NEXTSELECTED), nullptr);
  // The starting item need not be selected itself: from Alpha the search runs down to Bravo, the
  // next selected row.
  EXPECT_EQ(ctrl_->GetRelatedItem(items_[0], TVGN_NEXTSELECTED), items_[1]);
  // The caret is where the last SelectCaret call put it.
  EXPECT_EQ(ctrl_->GetRelatedItem(items_[3], TVGN_CARET), items_[3]);
}

struct RelationCase {
  std::string name;
  int item;  // index into the items; -1 the root
  UINT relation;
  int expected;  // index into the items; -1 none
};

// Shares the unnamed namespace with RelationCase, which is where argument-dependent lookup
// searches for it.
void PrintTo(const RelationCase& c, std::ostream* os) { *os << c.name; }

class RelationTest : public TreeListFixture, public ::testing::WithParamInterface<RelationCase> {};

TEST_P(RelationTest, AnswersTheRelatedItem) {
  const RelationCase& c = GetParam();
  // An index of -1 means the root for the item asked about but null for the expected answer, so
  // the two fields are translated differently.
  HTREEITEM item = c.item < 0 ? TVI_ROOT : items_[c.item];
  HTREEITEM expected = c.expected < 0 ? nullptr : items_[c.expected];
  EXPECT_EQ(ctrl_->GetRelatedItem(item, c.relation), expected);
}

// All cases start from six top-level items with nothing selected, so visible neighbours and
// siblings coincide: NextVisible from Bolt at 4 gives Delta at 5. The case names become test
// names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Relations, RelationTest,
                         ::testing::Values(RelationCase{"FirstChildOfTheParent", 3, TVGN_ROOT, 0},
                                           RelationCase{"NextSibling", 2, TVGN_NEXT, 3},
                                           RelationCase{"NoNextSiblingAfterTheLast", 5, TVGN_NEXT, -1},
                                           RelationCase{"PreviousSibling", 2, TVGN_PREVIOUS, 1},
                                           RelationCase{"TopLevelHasNoParent", 2, TVGN_PARENT, -1},
                                           RelationCase{"FirstChildOfTheRoot", -1, TVGN_CHILD, 0},
                                           RelationCase{"FirstVisible", -1, TVGN_FIRSTVISIBLE, 0},
                                           RelationCase{"NextVisible", 4, TVGN_NEXTVISIBLE, 5},
                                           RelationCase{"PreviousVisible", 4, TVGN_PREVIOUSVISIBLE, 3},
                                           RelationCase{"NothingSelected", -1, TVGN_FIRSTSELECTED, -1},
                                           RelationCase{"UnknownRelation", 1, 33, -1}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TreeListFixture, SpecialHandlesAreRefused) {
  // The cast gives the braced list a single element type; a bare nullptr would stop the loop's
  // type from being deduced.
  for (HTREEITEM bad : {static_cast<HTREEITEM>(nullptr), TVI_FIRST, TVI_LAST, TVI_SORT}) {
    EXPECT_EQ(ctrl_->GetItemParam(bad), 0u);
    EXPECT_FALSE(ctrl_->SetCellText(bad, 1, "x"));
    EXPECT_EQ(ctrl_->GetRelatedItem(bad, TVGN_NEXT), nullptr);
    EXPECT_FALSE(ctrl_->BeginCellEdit(bad, 1));
  }
  TreeInsertItem insert;
  // TVI_LAST is valid as a position but not as a parent, so the whole insert is refused.
  insert.parent = TVI_LAST;
  EXPECT_EQ(ctrl_->AddItem(insert), nullptr);
  // Row -1 answers the root and not null, so a caller that passes on a failed row lookup gets a
  // handle back. A row past the end does give null.
  EXPECT_EQ(ctrl_->ItemAtRow(-1), TVI_ROOT);
  EXPECT_EQ(ctrl_->ItemAtRow(99), nullptr);
}

TEST_F(TreeListFixture, InsertPositionsFirstAfterAndSorted) {
  // A sorted insert goes before the first sibling that is greater, ignoring case, even when the
  // siblings are unsorted. Alpha, Bravo, Boot, Charlie and Bolt all come before "charlie2", so it
  // lands in front of Delta.
  ctrl_->AddItem("charlie2", TVI_ROOT, TVI_SORT);
  ctrl_->AddItem("Zulu", TVI_ROOT, TVI_FIRST);
  ctrl_->AddItem("After bravo", TVI_ROOT, items_[1]);
  // Zulu is now the first sibling and already greater than "aardvark", so the new item lands at
  // row 0, ahead of Zulu.
  ctrl_->AddItem("aardvark", TVI_ROOT, TVI_SORT);
  EXPECT_EQ(RowTexts(*ctrl_), (Texts{"aardvark", "Zulu", "Alpha", "Bravo", "After bravo", "Boot", "Charlie",
                                     "Bolt", "charlie2", "Delta"}));
}

TEST_F(TreeListFixture, SortChildrenHonoursOrderAndCallback) {
  ASSERT_TRUE(ctrl_->SortChildren(TVI_ROOT, false, true));
  EXPECT_EQ(RowTexts(*ctrl_), (Texts{"Alpha", "Bolt", "Boot", "Bravo", "Charlie", "Delta"}));
  // The last flag sets the direction: true sorts ascending, false descending.
  ASSERT_TRUE(ctrl_->SortChildren(TVI_ROOT, false, false));
  EXPECT_EQ(RowTexts(*ctrl_), (Texts{"Delta", "Charlie", "Bravo", "Boot", "Bolt", "Alpha"}));
  // By item data: the original order.
  ASSERT_TRUE(ctrl_->SortChildren(TVI_ROOT, false, true, [](ItemParam a, ItemParam b, ItemParam) {
    // Comparing instead of subtracting keeps the sign right whatever the values, since a
    // difference could wrap around. The data runs from 100 to 105 in the order the fixture added
    // the items.
    return a < b ? -1 : a > b ? 1 : 0;
  }));
  EXPECT_EQ(RowTexts(*ctrl_), (Texts{"Alpha", "Bravo", "Boot", "Charlie", "Bolt", "Delta"}));
}

TEST_F(TreeListFixture, SortingKeepsTheSelectionOnItsItems) {
  ctrl_->SelectCaret(items_[4]);  // Bolt
  ctrl_->SortChildren(TVI_ROOT, false, true);
  EXPECT_EQ(ctrl_->FirstSelectedItem(), items_[4]);
  // Bolt moves from row 4 to row 1. A selection kept by row number would now be on Charlie.
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
}

TEST_F(TreeListFixture, LongColumn0TextsAreKeptWhole) {
  // Long enough to expose a text cut at 256 or 512 characters.
  const QString longText(700, QChar('x'));
  ASSERT_TRUE(ctrl_->SetCellText(items_[0], 0, longText));
  EXPECT_EQ(ctrl_->GetCellText(items_[0], 0), longText);
}

TEST_F(TreeListFixture, SetCellNeedsAnItemAndAColumnAbove0) {
  // Column 0 is refused here although SetCellText accepts it: its text belongs to the item itself.
  EXPECT_FALSE(ctrl_->SetCell(items_[0], 0, OX_SUBITEM_TEXT, "x"));
  EXPECT_FALSE(ctrl_->SetCell(nullptr, 1, OX_SUBITEM_TEXT, "x"));
  // The mask names the colour alone, so the text argument must not overwrite "value 0".
  ASSERT_TRUE(ctrl_->SetCell(items_[0], 2, OX_SUBITEM_COLOR, "ignored", -1, nullptr, QColor(Qt::red)));
  EXPECT_EQ(ctrl_->GetCellText(items_[0], 2), "value 0");
  EXPECT_EQ(ctrl_->GetItemColor(items_[0], 2), QColor(Qt::red));
}

TEST_F(TreeListFixture, SetCellEditorAbove0ActsOnlyOnACellWithContent) {
  // The fixture puts nothing in column 3, so there is no cell to hold an editor: the setter fails
  // and the getter answers -1. Column 2 has text and accepts one.
  EXPECT_FALSE(ctrl_->SetCellEditor(items_[0], OXET_COMBO, {"a"}, 3));
  EXPECT_EQ(ctrl_->GetCellEditor(items_[0], 3), -1);
  EXPECT_TRUE(ctrl_->SetCellEditor(items_[0], OXET_COMBO, {"a"}, 2));
  EXPECT_EQ(ctrl_->GetCellEditor(items_[0], 2), OXET_COMBO);
  // A kind above 3 keeps the kind.
  EXPECT_TRUE(ctrl_->SetCellEditor(items_[0], 9, {"b"}, 2));
  EXPECT_EQ(ctrl_->GetCellEditor(items_[0], 2), OXET_COMBO);
  // Read-only is stored as an editor kind, so it replaces whatever kind was set before.
  EXPECT_TRUE(ctrl_->SetCellReadOnly(items_[0], 0));
  EXPECT_EQ(ctrl_->GetCellEditor(items_[0], 0), OXET_NOEDIT);
}

TEST_F(TreeListFixture, ACellFontIsACopy) {
  QFont font = ctrl_->font();
  font.setBold(true);
  ASSERT_TRUE(ctrl_->SetCellFont(items_[1], &font, 2));
  // Changes the caller's font after the call. The cell must stay bold, which shows that the
  // control does not keep the pointer.
  font.setBold(false);
  EXPECT_TRUE(View()->CellFont(items_[1], 2).bold());
  // A null font drops the cell's own font, and the cell is drawn with the ordinary one again.
  ASSERT_TRUE(ctrl_->SetCellFont(items_[1], nullptr, 2));
  EXPECT_FALSE(View()->CellFont(items_[1], 2).bold());
}

TEST_F(TreeListFixture, RowHeightIsTheLargerOfStoredAndMeasured) {
  const int measured = View()->MeasuredRowHeight();
  // The stored height starts out 7 pixels above the measured one, so here the stored height
  // decides.
  EXPECT_EQ(ctrl_->GetRowHeight(), measured + 7);
  EXPECT_EQ(View()->RowRect(0).height(), measured + 7);
  ctrl_->SetRowHeight(3);
  // The getter reports the stored 3 even though the rows are drawn at the measured height. Layout
  // code must take the height from the view, not from here.
  EXPECT_EQ(ctrl_->GetRowHeight(), 3);
  EXPECT_EQ(View()->RowRect(1).height(), measured);
  EXPECT_EQ(View()->RowRect(1).top(), measured);
}

TEST_F(TreeListFixture, IndentBelow20Becomes19) {
  // The lower limit has a gap: 5 becomes 19, not 20, while 24 is taken as given.
  ctrl_->SetIndent(5);
  EXPECT_EQ(ctrl_->GetIndent(), 19);
  ctrl_->SetIndent(24);
  EXPECT_EQ(ctrl_->GetIndent(), 24);
  EXPECT_EQ(View()->ItemIndent(items_[0]), 24);
}

TEST_F(TreeListFixture, HitTestFlagsOnAndAroundRows) {
  UINT flags = 0;
  EXPECT_EQ(ctrl_->HitTestRow(CellPoint(2, 1), &flags), 2);
  EXPECT_EQ(flags, TVHT_ONITEM | TVHT_TORIGHT);
  // The same flags variable is passed each time without a reset, so every call must overwrite it
  // rather than add bits.
  EXPECT_EQ(ctrl_->HitTestRow(BelowLastRow(), &flags), -1);
  EXPECT_EQ(flags, TVHT_BELOW);
  EXPECT_EQ(ctrl_->HitTestRow(QPoint(10, -3), &flags), -1);
  EXPECT_EQ(flags, TVHT_ABOVE);
  // The y lies inside row 1 but the x is past the last column, so the answer is no row, with the
  // side reported in the flags.
  EXPECT_EQ(ctrl_->HitTestRow(QPoint(370, View()->RowRect(1).center().y()), &flags), -1);
  EXPECT_EQ(flags, TVHT_TORIGHT);
  // With a visible column 0 the label is its own part.
  ctrl_->SetColumnWidth(0, 100);
  const QRect label = View()->Column0TextRect(items_[1], 1);
  TreeHitTestInfo hit;
  hit.pt = label.center();
  EXPECT_EQ(ctrl_->ItemAtPoint(hit), items_[1]);
  EXPECT_EQ(hit.flags, TVHT_ONITEM);
}

TEST_F(TreeListFixture, MoveAndCopyItemsUnderANewParent) {
  HTREEITEM moved = ctrl_->MoveItem(items_[5], items_[0]);
  ASSERT_NE(moved, nullptr);
  // Delta now sits under the collapsed Alpha, so it loses its row but remains an item: five rows,
  // six items.
  EXPECT_EQ(ctrl_->RowCount(), 5);
  EXPECT_EQ(ctrl_->ItemCount(), 6);
  EXPECT_EQ(ctrl_->GetRelatedItem(items_[0], TVGN_CHILD), moved);
  HTREEITEM copy = ctrl_->CopyItem(items_[1], TVI_ROOT);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ctrl_->ItemCount(), 7);
  // A copy takes the cells and the item data along, so two items now share the data 101.
  EXPECT_EQ(ctrl_->GetCellText(copy, 2), "value 1");
  EXPECT_EQ(ctrl_->GetItemParam(copy), 101u);
  EXPECT_EQ(ctrl_->MoveItem(items_[0], moved), nullptr);  // under its own child
}

TEST_F(TreeListFixture, EveryItemsRowFollowsInsertsHidesExpandsSortsMovesAndRemovals) {
  HTREEITEM parent = items_[2];
  // The steps build on one another, so their order matters: the parent gets one child while
  // collapsed and another while expanded, and the later sort, move and collapse work on that
  // subtree.
  const std::vector<std::function<void()>> changes = {
      [&] { ctrl_->AddItem("First", TVI_ROOT, TVI_FIRST); },
      [&] { ctrl_->AddItem("After", TVI_ROOT, items_[3]); },
      [&] { ctrl_->AddItem("Hidden child", parent); },
      [&] { ctrl_->ExpandItem(parent, TVE_EXPAND); },
      [&] { ctrl_->AddItem("Last child", parent); },
      [&] { ctrl_->AddItem("Last", TVI_ROOT); },
      [&] { ctrl_->HideItem(items_[1], true); },
      [&] { ctrl_->SortChildren(TVI_ROOT, true, false); },
      [&] { ctrl_->MoveItem(items_[5], parent, TVI_FIRST); },
      [&] { ctrl_->ExpandItem(parent, TVE_COLLAPSE); },
      [&] { ctrl_->RemoveItem(items_[0]); },
      [&] { ctrl_->HideItem(items_[1], false); },
  };
  for (size_t step = 0; step < changes.size(); ++step) {
    changes[step]();
    // First half of the check: going from a row to its item and back must return the same row.
    for (int row = 0; row < ctrl_->RowCount(); ++row)
      ASSERT_EQ(ctrl_->RowOfItem(ctrl_->ItemAtRow(row)), row) << "after change " << step;
    // No item without a row (hidden, under a collapsed parent) claims one.
    int withRows = 0;
    // Second half: a walk over the whole tree counts the items that claim a row. A stale row
    // number on a hidden or collapsed-away item would push the count above RowCount. It is a
    // std::function so that the lambda can call itself by name.
    std::function<void(HTREEITEM)> count = [&](HTREEITEM first) {
      for (HTREEITEM item = first; item; item = ctrl_->GetRelatedItem(item, TVGN_NEXT)) {
        withRows += ctrl_->RowOfItem(item) >= 0 ? 1 : 0;
        count(ctrl_->GetRelatedItem(item, TVGN_CHILD));
      }
    };
    count(ctrl_->GetRelatedItem(TVI_ROOT, TVGN_CHILD));
    EXPECT_EQ(withRows, ctrl_->RowCount()) << "after change " << step;
  }
}

TEST_F(TreeListFixture, EnsureVisibleExpandsTheAncestors) {
  HTREEITEM child = ctrl_->AddItem("Child", items_[2]);
  EXPECT_EQ(ctrl_->RowOfItem(child), -1);
  ASSERT_TRUE(ctrl_->EnsureVisible(child));
  // Boot had to be expanded on the way: Alpha 0, Bravo 1, Boot 2, Child 3.
  EXPECT_EQ(ctrl_->RowOfItem(child), 3);
}

TEST_F(TreeListFixture, FitColumnWidthTakesTheWidestTextPlus4) {
  ctrl_->SetCellText(items_[2], 1, "A much longer text than the rest");
  const int width = ctrl_->FitColumnWidth(1);
  const int text = QFontMetrics(ctrl_->font()).horizontalAdvance("A much longer text than the rest");
  EXPECT_EQ(width, text + 4);
  // The call applies the width as well as returning it.
  EXPECT_EQ(ctrl_->GetColumnWidth(1), width);
}

TEST_F(TreeListFixture, DragImageHasARowPerSelectedItem) {
  ctrl_->SetColumnWidth(0, 80);
  // With nothing selected there is no picture at all, so callers must expect a null pixmap.
  EXPECT_TRUE(ctrl_->CreateDragImage().isNull());
  ctrl_->SelectCaret(items_[0]);
  ctrl_->SelectCaret(items_[3]);
  const QPixmap image = ctrl_->CreateDragImage();
  // The picture is as wide as column 0 and two rows high: the selected rows are stacked without
  // the gap between Alpha and Charlie.
  EXPECT_EQ(image.size(), QSize(80, 2 * View()->EffectiveRowHeight()));
}

TEST_F(TreeListFixture, TextCallbackSuppliesTheText) {
  TreeInsertItem insert;
  insert.item.mask = TVIF_TEXT;
  insert.item.textCallback = true;
  HTREEITEM item = ctrl_->AddItem(insert);
  // Set after the insert on purpose: the text is asked for when it is read, not when the item is
  // added.
  ctrl_->SetTextCallback([](HTREEITEM) { return QString("asked"); });
  EXPECT_EQ(ctrl_->GetCellText(item, 0), "asked");
}

TEST_F(TreeListFixture, ItemStateSetters) {
  // The mask limits which bits may change. The state image number sits in the bits from 12 up, so
  // 0x2000 is image 2.
  ASSERT_TRUE(ctrl_->SetItemState(items_[2], TVIS_SELECTED | 0x2000, TVIS_SELECTED | TVIS_STATEIMAGEMASK));
  EXPECT_EQ(ctrl_->GetItemState(items_[2], TVIS_SELECTED | TVIS_STATEIMAGEMASK), TVIS_SELECTED | 0x2000);
  int image = 0, selected = 0;
  ASSERT_TRUE(ctrl_->SetItemImage(items_[2], 3, 4));
  ASSERT_TRUE(ctrl_->GetItemImage(items_[2], image, selected));
  EXPECT_EQ(image, 3);
  EXPECT_EQ(selected, 4);
  ASSERT_TRUE(ctrl_->DisableItem(items_[2], true));
  EXPECT_TRUE(ctrl_->IsItemDisabled(items_[2]));
  ASSERT_TRUE(ctrl_->SetItemParam(items_[2], 55));
  EXPECT_EQ(ctrl_->GetItemParam(items_[2]), 55u);
  ASSERT_TRUE(ctrl_->SelectDropTarget(items_[4]));
  // The drop target belongs to the whole control, so asking through Bravo still answers Bolt.
  // Passing null clears it.
  EXPECT_EQ(ctrl_->GetRelatedItem(items_[1], TVGN_DROPHILITE), items_[4]);
  ASSERT_TRUE(ctrl_->SelectDropTarget(nullptr));
  EXPECT_EQ(ctrl_->GetRelatedItem(items_[1], TVGN_DROPHILITE), nullptr);
}

TEST_F(TreeListFixture, StylesKeepTheirWordsAndMapOntoTheView) {
  EXPECT_EQ(ctrl_->GetTreeStyle(), kPaneTreeStyle);
  EXPECT_EQ(ctrl_->GetExtendedStyle(), kPaneExtendedStyle);
  EXPECT_EQ(View()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_FALSE(View()->isHeaderHidden());
  EXPECT_FALSE(View()->header()->sectionsClickable());
  // The first argument lists the bits to clear and the second the bits to set. Each must reach the
  // view at once: header, selection mode, clickable sections and scroll bar are all checked below.
  ctrl_->ModifyExtendedStyle(TVOXS_COLUMNHDR | TVOXS_MULTISEL | TVOXS_NOSORTHEADER, TVOXS_NOSCROLL);
  EXPECT_EQ(ctrl_->GetExtendedStyle(),
            (kPaneExtendedStyle & ~(TVOXS_COLUMNHDR | TVOXS_MULTISEL | TVOXS_NOSORTHEADER)) | TVOXS_NOSCROLL);
  EXPECT_TRUE(View()->isHeaderHidden());
  EXPECT_EQ(View()->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(View()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(View()->header()->sectionsClickable());
  EXPECT_EQ(ctrl_->ControlId(), 130);
}

}  // namespace

namespace {

TEST_F(TreeListFixture, ADoubleClickOnARowTogglesItsItemsExpansion) {
  ctrl_->AddItem("Child", items_[1]);
  QSignalSpy expanded(ctrl_, &CTreeListCtrl::itemExpanded);
  QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, CellPoint(1, 1));
  EXPECT_EQ(ctrl_->RowCount(), 7);
  QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, CellPoint(1, 1));
  EXPECT_EQ(ctrl_->RowCount(), 6);
  // One signal for the expand and one for the collapse, so a double-click must not toggle twice.
  EXPECT_EQ(expanded.count(), 2);
  // In the indent the double-click is not on the item.
  QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, CellPoint(1, 1, 10));
  EXPECT_EQ(ctrl_->RowCount(), 6);
}

}  // namespace
