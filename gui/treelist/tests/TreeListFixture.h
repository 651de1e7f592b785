#pragma once
// A bare tree-list control shown offscreen with a handful of pane-like rows:
// column 0 of width 0 and cells in columns 1 to 3, as the panes use it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

#include "gui/treelist/TreeListCtrl.h"
#include "gui/treelist/TreeListView.h"

// Made once and kept to the end: Qt's own objects must outlive the tests'.
inline void EnsureApp() {
  static int argc = 1;
  static char name[] = "treelist_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

// The styles with which the right view creates a pane's control, plus those it adds.
constexpr DWORD kPaneTreeStyle = 0x4001042D | 0x28 | CTreeListCtrl::WS_VISIBLE;
constexpr DWORD kPaneExtendedStyle = 0x08100000 | 0x2A380000;

class TreeListFixture : public ::testing::Test {
 protected:
  static constexpr int kRows = 6;

  void SetUp() override {
    EnsureApp();
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 300);
    other_ = new QLineEdit(window_.get());
    other_->setObjectName("otherWidget");
    other_->setGeometry(0, 270, 400, 24);
    ctrl_ = new CTreeListCtrl();
    ASSERT_TRUE(ctrl_->Create(kPaneTreeStyle, QRect(0, 0, 400, 260), window_.get(), 130, kPaneExtendedStyle));
    ctrl_->SetColumnWidth(0, 0);
    ctrl_->AddColumn(1, {"Name", 120, LVCFMT_LEFT, -1});
    ctrl_->AddColumn(2, {"Value", 120, LVCFMT_LEFT, -1});
    ctrl_->AddColumn(3, {"Other", 100, LVCFMT_LEFT, -1});
    ctrl_->SetRowHeight(ctrl_->GetRowHeight() + 7);
    const char* texts[kRows] = {"Alpha", "Bravo", "Boot", "Charlie", "Bolt", "Delta"};
    for (int i = 0; i < kRows; ++i) {
      HTREEITEM item = ctrl_->AddItem(texts[i], TVI_ROOT, TVI_LAST, static_cast<ItemParam>(100 + i));
      ctrl_->SetCell(item, 1, OX_SUBITEM_TEXT, texts[i]);
      ctrl_->SetCell(item, 2, OX_SUBITEM_TEXT, QString("value %1").arg(i));
      items_.push_back(item);
    }
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ctrl_->setFocus();
    QApplication::processEvents();
  }

  void TearDown() override {
    window_.reset();
    QApplication::processEvents();
  }

  CTreeListView* View() const { return ctrl_->View(); }
  QWidget* Viewport() const { return View()->viewport(); }

  // A point inside a row's column, in viewport coordinates.
  QPoint CellPoint(int row, int column, int dx = 0) const {
    const QRect rect = View()->ColumnRect(row, column);
    return QPoint(rect.left() + (dx ? dx : rect.width() / 2), rect.center().y());
  }
  QPoint BelowLastRow() const {
    const QRect last = View()->RowRect(ctrl_->RowCount() - 1);
    return QPoint(60, last.bottom() + 10);
  }

  void Click(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(Viewport(), Qt::LeftButton, modifiers, point);
    QApplication::processEvents();
  }

  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (int r = 0; r < ctrl_->RowCount(); ++r)
      if (View()->IsRowSelected(r)) rows.push_back(r);
    return rows;
  }

  int AnchorRow() const {
    HTREEITEM anchor = ctrl_->GetAnchor();
    if (anchor == TVI_ROOT) return -1;
    return anchor ? ctrl_->RowOfItem(anchor) : -2;
  }

  std::unique_ptr<QWidget> window_;
  QLineEdit* other_ = nullptr;     // somewhere else for the focus to go
  CTreeListCtrl* ctrl_ = nullptr;  // a child of the window
  std::vector<HTREEITEM> items_;
};
