// Qt's own model checker over the control's rows while the control fills,
// inserts, deletes, expands, collapses, hides, moves, refills and sorts: every
// row, layout and data signal the model sends must agree with what it answers
// before and after. The checker reports through warnings; any is a failure.

#include <QAbstractItemModelTester>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStringList>
#include <QTreeView>
#include <functional>
#include <memory>
#include <string>

#include "gui/treelist/tests/TreeListFixture.h"

namespace {

// Collects what the model checker reports while it lives.
class ModelCheck {
 public:
  // The order matters: old reports are cleared first because the list is shared, and the handler
  // goes in before the tester is built because the tester already checks the model in its
  // constructor.
  explicit ModelCheck(QAbstractItemModel* model) {
    reports().clear();
    previous_ = qInstallMessageHandler(&Record);
    tester_ = std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::Warning);
  }
  // Runs the constructor backwards: the tester goes while Record is still installed, then the
  // earlier handler returns.
  ~ModelCheck() {
    tester_.reset();
    qInstallMessageHandler(previous_);
  }
  // Static because a Qt message handler is a plain function with no object to write to. The list
  // is therefore shared, so two checks must not be alive at once.
  static QStringList& reports() {
    static QStringList collected;
    return collected;
  }

 private:
  static void Record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The category may be null, so it is tested before it is compared. Messages that do not match
    // are dropped and not passed to the previous handler.
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "qt.modeltest")
      reports() << text;
  }

  QtMessageHandler previous_ = nullptr;
  std::unique_ptr<QAbstractItemModelTester> tester_;
};

// The run function gets the fixture's own handle list by reference, so a step can extend or clear
// it as it changes the control.
struct ModelStep {
  std::string name;
  std::function<void(CTreeListCtrl&, std::vector<HTREEITEM>&)> run;
};

// Without this gtest would print the raw bytes of the struct as the parameter.
void PrintTo(const ModelStep& step, std::ostream* os) { *os << step.name; }

// Serves both a TEST_F and a TEST_P. The plain test must not call GetParam, since it runs without
// a parameter.
class ModelTesterTest : public TreeListFixture, public ::testing::WithParamInterface<ModelStep> {};

// Every item of the control in depth-first order.
std::vector<HTREEITEM> AllItems(const CTreeListCtrl& ctrl) {
  std::vector<HTREEITEM> items;
  const std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
    // Each child is stored before its own children are walked, which gives depth-first order. A
    // leaf answers null for its first child and ends the recursion.
    for (HTREEITEM child = ctrl.GetRelatedItem(parent, TVGN_CHILD); child;
         child = ctrl.GetRelatedItem(child, TVGN_NEXT)) {
      items.push_back(child);
      walk(child);
    }
  };
  walk(TVI_ROOT);
  return items;
}

// A long run of changes of every kind, on items picked from a fixed pseudo-random sequence.
void MixedChanges(CTreeListCtrl& ctrl, std::vector<HTREEITEM>& items) {
  // The seed is fixed, so a failing run can be repeated.
  unsigned seed = 12345;
  const auto next = [&seed](size_t n) {
    // The unsigned product wraps around, which is well defined. The result is taken from the upper
    // bits because the low bits of such a generator repeat after a few steps.
    seed = seed * 1103515245u + 12345u;
    return static_cast<size_t>((seed >> 16) % n);
  };
  // Falls back to the root once the tree is empty, which also avoids a division by zero in next.
  // The operations below must therefore cope with the root as their item.
  const auto pick = [&]() { return items.empty() ? TVI_ROOT : items[next(items.size())]; };
  // Stops at the first report, so the list shows the change that caused it and not a trail of
  // later ones. This relies on a ModelCheck being alive to collect the reports.
  for (int i = 0; i < 1000 && ModelCheck::reports().isEmpty(); ++i) {
    HTREEITEM item = pick();
    switch (next(9)) {
      case 0: {
        // The fourth position is a random item that need not be a child of the chosen parent, so
        // inserts after a non-sibling are covered too.
        const HTREEITEM positions[] = {TVI_FIRST, TVI_LAST, TVI_SORT, pick()};
        if (HTREEITEM added =
                ctrl.AddItem(QString("Added %1").arg(i), next(3) ? item : TVI_ROOT, positions[next(4)]))
          items.push_back(added);
        break;
      }
      case 1:
        // One draw in three removes. A removal takes a whole subtree, so doing it each time would
        // shrink the tree quickly.
        if (next(3) == 0) ctrl.RemoveItem(item);
        break;
      case 2:
        ctrl.ExpandItem(item, TVE_TOGGLE);
        break;
      case 3:
        ctrl.HideItem(item, next(2) == 0);
        break;
      case 4:
        // The new parent may lie beneath the item itself. Such a move has to be turned down
        // without a stray signal from the model.
        ctrl.MoveItem(item, next(2) ? TVI_ROOT : pick(), next(2) ? TVI_LAST : TVI_FIRST);
        break;
      case 5:
        ctrl.CopyItem(item, next(2) ? TVI_ROOT : pick());
        break;
      case 6:
        ctrl.SortChildren(next(2) ? TVI_ROOT : item, next(2) == 0, next(2) == 0);
        break;
      case 7:
        ctrl.SelectCaret(item);
        break;
      case 8:
        ctrl.SetCellText(item, 2, QString("value %1").arg(i));
        break;
    }
    // Rebuilt after each change because a removal invalidates a whole subtree, and the handles
    // returned by moves and copies are not kept. Without this, pick could return stale handles or
    // miss new items.
    items = AllItems(ctrl);
  }
}

// Two children under the parent.
std::vector<HTREEITEM> AddChildren(CTreeListCtrl& ctrl, HTREEITEM parent) {
  // Zulu comes before Echo, so an ascending sort of the children has something to move. The braces
  // guarantee that the two calls run in this order.
  std::vector<HTREEITEM> children{ctrl.AddItem("Zulu", parent), ctrl.AddItem("Echo", parent)};
  ctrl.SetCell(children[0], 1, OX_SUBITEM_TEXT, "Zulu");
  ctrl.SetCell(children[1], 1, OX_SUBITEM_TEXT, "Echo");
  return children;
}

// Texts of column 0 as the model answers them, row by row.
QStringList ModelRows(const QAbstractItemModel& model) {
  QStringList rows;
  for (int r = 0; r < model.rowCount(); ++r) rows << model.index(r, 0).data().toString();
  return rows;
}

// Texts of column 0 as the view lays its rows out, from the top.
QStringList ViewRows(const QTreeView& view) {
  QStringList rows;
  // Steps with indexBelow, which follows the view's own layout. A view that missed a layout change
  // would give a different list from ModelRows.
  for (QModelIndex at = view.model()->index(0, 0); at.isValid(); at = view.indexBelow(at))
    rows << at.data().toString();
  return rows;
}

TEST_F(ModelTesterTest, ASortIsOneLayoutChangeThatAViewFollows) {
  CTreeListModel* model = View()->ListModel();
  const QStringList before = ModelRows(*model);
  const QStringList sorted{"Delta", "Charlie", "Bravo", "Boot", "Bolt", "Alpha"};
  QTreeView other;
  other.setModel(model);
  // Puts the current index on Charlie at row 3. The view holds it as a persistent index, which the
  // model must carry along when rows change places.
  other.setCurrentIndex(model->index(3, 0));
  // Shown so that it has a real layout to update.
  other.show();
  ASSERT_EQ(other.currentIndex().data().toString(), "Charlie");
  ASSERT_EQ(ViewRows(other), before);

  // What the model answers as each signal goes out: the old rows, then the new.
  std::vector<QStringList> seen;
  QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, &other,
                   [&] { seen.push_back(ModelRows(*model)); });
  QObject::connect(model, &QAbstractItemModel::layoutChanged, &other,
                   [&] { seen.push_back(ModelRows(*model)); });
  QSignalSpy aboutToChange(model, &QAbstractItemModel::layoutAboutToBeChanged);
  QSignalSpy changed(model, &QAbstractItemModel::layoutChanged);
  ASSERT_TRUE(ctrl_->SortChildren(TVI_ROOT, false, false));
  // The whole sort must be one pair of signals, not one for each row moved.
  EXPECT_EQ(aboutToChange.count(), 1);
  EXPECT_EQ(changed.count(), 1);
  // An assert, because the next lines index both entries.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], before);
  EXPECT_EQ(seen[1], sorted);
  // The view may put off its new layout until events are handled, so its rows are read after this.
  QApplication::processEvents();
  EXPECT_EQ(ViewRows(other), sorted);
  EXPECT_EQ(other.currentIndex().data().toString(), "Charlie");
  // Charlie went from row 3 to row 1. An index left at row 3 would now name Boot.
  EXPECT_EQ(other.currentIndex().row(), 1);

  // Sorting what is already in order changes no layout.
  ASSERT_TRUE(ctrl_->SortChildren(TVI_ROOT, false, false));
  // The counts are totals since the spies were made, so staying at one means that the second sort
  // sent nothing.
  EXPECT_EQ(aboutToChange.count(), 1);
  EXPECT_EQ(changed.count(), 1);
}

TEST_P(ModelTesterTest, TheModelsSignalsAgreeWithItsAnswers) {
  // Built before the change runs, so that the checker knows the state each signal starts from.
  ModelCheck check(View()->ListModel());
  GetParam().run(*ctrl_, items_);
  // Lets queued work finish while the checker is still listening.
  QApplication::processEvents();
  EXPECT_TRUE(ModelCheck::reports().isEmpty()) << ModelCheck::reports().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Changes, ModelTesterTest,
                         ::testing::Values(ModelStep{"Fill",
                                                     [](CTreeListCtrl& ctrl, std::vector<HTREEITEM>&) {
                                                       for (int i = 0; i < 20; ++i)
                                                         ctrl.AddItem(QString("Row %1").arg(i));
                                                     }},
                                           ModelStep{"InsertFirstAfterAndSorted",
                                                     [](CTreeListCtrl& ctrl, std::vector<HTREEITEM>& items) {
                                                       ctrl.AddItem("First", TVI_ROOT, TVI_FIRST);
                                                       ctrl.AddItem("After Bravo", TVI_ROOT, items[1]);
                                                       // First is already greater than "Bz sorted" and
                                                       // stands at the top, so the sorted insert lands at
                                                       // row 0 and not among the B names.
                                                       ctrl.AddItem("Bz sorted", TVI_ROOT, TVI_SORT);
                                                     }},
                                           ModelStep{"InsertUnderAnExpandedAndACollapsedParent",
                                                     [](CTreeListCtrl& ctrl, std::vector<HTREEITEM>& items) {
                                                       ctrl.ExpandItem(items[1], TVE_EXPAND);
                                                       AddChildren(ctrl, items[1]);
                                                       // This parent was not expanded, so its two children
                                                       // are added without any row appearing.
                                                       AddChildren(ctrl, items[3]);
                                                       // The first child of Bravo is Zulu, itself still
                                                       // collapsed, so the grandchild gets no row either.
                                                       ctrl.AddItem("Grandchild", ctrl.GetRelatedItem(
                                                                                      items[1], TVGN_CHILD));
                                                     }},
                                           ModelStep{"DeleteARowASubtreeAndTheLast",
                                                     [](CTreeListCtrl& ctrl, std::vector<HTREEITEM>& items) {
                                                       ctrl.ExpandItem(items[1], TVE_EXPAND);
                                                       AddChildren(ctrl, items[1]);
                                                       ctrl.RemoveItem(items[0]);
                                                       // Takes the two children along, so several rows may
                                                       // have to go in one removal.
                                                       ctrl.RemoveItem(items[1]);
                                                       ctrl.RemoveItem(items[5]);
                                                     }},
                                           ModelStep{"DeleteTheLastChildOfAParent",
                                                     [](CTreeListCtrl& ctrl, std::vector<HTREEITEM>& items) {
                                                       ctrl.ExpandItem(items[2], TVE_EXPAND);
                                                       const std::vector<HTREEITEM> children =
                                                           AddChildren(ctrl, items[2]);
                                                       ctrl.RemoveItem(children[0]);
                                                       // After this the parent is childless again, so what
                                                       // the model says about it has to change as well as
                                                       // the rows.
                                                       ctrl.RemoveItem(children[1]);
                                                     }},
                                           ModelStep{"ExpandAndCollapse",
                                                     [](CTreeListCtrl& ctrl, std::vector<HTREEITEM>& items) {
                                                       AddChildren(ctrl, items[2]);
                                                       AddChildren(ctrl, items[5]);
                                                       ctrl.ExpandItem(items[2], TVE_EXPAND);
                                                       ctrl.ExpandItem(items[5], TVE_EXPAND);
                                                       // Collapses Boot while Delta further down is open.
                                                       // Delta moves from row 7 to row 5, and its children
                                                       // move with it.
                                                       ctrl.ExpandItem(items[2], TVE_COLLAPSE);
                                                       // Expands Boot again, so the collapse of Delta that
                                                       // follows works on rows shifted down by two.
                                                       ctrl.ExpandItem(items[2], TVE_TOGGLE);
                                                       ctrl.ExpandItem(items[5], TVE_COLLAPSE);
                                                     }},
                                           ModelStep{"HideAndShow",
                                                     [](CTreeListCtrl& ctrl, std::vector<HTREEITEM>& items) {
                                                       ctrl.HideItem(items[0], true);
                                                       // Hidden while Alpha is hidden too, so Charlie
                                                       // leaves from row 2 and not row 3.
                                                       ctrl.HideItem(items[3], true);
                                                       ctrl.HideItem(items[0], false);
                                                     }},
                                           ModelStep{"MoveAndCopy",
                                                     [](CTreeListCtrl& ctrl, std::vector<HTREEITEM>& items) {
                                                       ctrl.ExpandItem(items[4], TVE_EXPAND);
                                                       // The parent stays the same, so this is a pure
                                                       // change of place from the first row to the last.
                                                       ctrl.MoveItem(items[0], TVI_ROOT, TVI_LAST);
                                                       ctrl.CopyItem(items[2], TVI_ROOT, TVI_FIRST);
                                                     }},
                                           ModelStep{"Refill",
                                                     [](CTreeListCtrl& ctrl, std::vector<HTREEITEM>& items) {
                                                       ctrl.RemoveAllItems();
                                                       // The handles died with the items, so the list is
                                                       // emptied before the new ones are stored.
                                                       items.clear();
                                                       for (int i = 0; i < 8; ++i)
                                                         items.push_back(
                                                             ctrl.AddItem(QString("Again %1").arg(i)));
                                                       // Ends on an empty control, so the model is also
                                                       // checked for going from eight rows to none.
                                                       ctrl.RemoveAllItems();
                                                     }},
                                           ModelStep{"Sort",
                                                     [](CTreeListCtrl& ctrl, std::vector<HTREEITEM>& items) {
                                                       // Leaves a selected item in place while the rows
                                                       // around it are sorted.
                                                       ctrl.SelectCaret(items[3]);
                                                       ctrl.ExpandItem(items[1], TVE_EXPAND);
                                                       AddChildren(ctrl, items[1]);
                                                       ctrl.SortChildren(TVI_ROOT, true, true);
                                                       ctrl.SortChildren(TVI_ROOT, true, false);
                                                       // Sorts the children of one item and not the top
                                                       // level; ascending puts Echo before Zulu.
                                                       ctrl.SortChildren(items[1], false, true);
                                                     }},
                                           ModelStep{"MixedChanges", MixedChanges},
                                           ModelStep{"ChangeCellsAndColumns",
                                                     [](CTreeListCtrl& ctrl, std::vector<HTREEITEM>& items) {
                                                       ctrl.SetCellText(items[2], 2, "changed");
                                                       ctrl.AddColumn(2, {"Inserted", 50, LVCFMT_RIGHT, -1});
                                                       // Index 4 exists because the insert raised the
                                                       // columns from four to five; it is the column that
                                                       // used to be 3.
                                                       ctrl.SetCell(items[1], 4, OX_SUBITEM_TEXT, "last");
                                                       // This is the old column 2, pushed right by the
                                                       // insert, so the "changed" text set above goes with
                                                       // it.
                                                       ctrl.RemoveColumn(3);
                                                       // Has to come last: removing column 0 deletes all
                                                       // items and the remaining columns.
                                                       ctrl.RemoveColumn(0);
                                                     }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
