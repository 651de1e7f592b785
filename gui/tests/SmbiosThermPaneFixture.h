#pragma once
// The SMBIOS and fan-control pane tests: a started application with a new
// workspace of the fan-control release, and panes made the way the right view
// makes them, in a window of their own.

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <memory>

#include "AppHarness.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/MainWindow.h"
#include "gui/treelist/TreeListCtrl.h"
#include "gui/treelist/TreeListView.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {

class SmbiosThermPaneFixture : public AppFixture {
 protected:
  // The styles with which the right view creates its panes.
  static constexpr DWORD kPaneStyle = 0x42D | CTreeListCtrl::WS_TABSTOP | CTreeListCtrl::WS_VISIBLE;
  static constexpr DWORD kPaneExtendedStyle = 0x8100000;

  void TearDown() override {
    host_.reset();
    settle();
    AppFixture::TearDown();
  }

  // A started application holding a new workspace with SMBIOS and fan control; no warnings.
  void startWorkspace() {
    ASSERT_TRUE(start());
    newFrom(release(Release::FanControl), SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_ENVCTL);
    ASSERT_TRUE(app->fileNew());
    app->settings().warnThermal = 0;
  }

  CComPtr<IWorkspace> workspace() const { return app->document()->workspace(); }

  // A pane created, set up and shown as the right view does it.
  template <typename Pane>
  Pane* makePane() {
    host_ = std::make_unique<QWidget>();
    host_->resize(480, 320);
    auto* pane = new Pane(*app);
    EXPECT_TRUE(pane->Create(kPaneStyle, QRect(0, 0, 480, 320), host_.get(), 130, kPaneExtendedStyle));
    pane->SetupColumns();
    host_->show();
    host_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(host_.get()));
    return pane;
  }

  QString statusText() const { return app->mainWindow()->statusBar()->currentMessage(); }
  void setStatusText(const QString& text) { app->mainWindow()->statusBar()->showMessage(text); }

  // Selects exactly the rows given.
  static void selectRows(CTreeListCtrl& pane, std::initializer_list<int> rows) {
    for (int row = 0; row < pane.RowCount(); ++row) pane.View()->SetRowSelected(row, false);
    for (int row : rows) pane.View()->SetRowSelected(row, true);
  }

  // Opens the edit box of the row's value cell, types the text and ends with the key; the end step has run.
  static void typeIntoValue(CTreeListCtrl& pane, int row, const QString& text, Qt::Key key = Qt::Key_Return) {
    ASSERT_TRUE(pane.BeginCellEdit(pane.ItemAtRow(row), 3));
    auto* edit = qobject_cast<QLineEdit*>(pane.View()->ActiveEditor());
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
    QTest::keyClick(edit, key);
    settle();
    EXPECT_EQ(pane.View()->ActiveEditor(), nullptr);
  }

  // The middle of a row's value cell, in the rows' viewport coordinates.
  static QPoint cellPoint(const CTreeListCtrl& pane, int row, int column = 3) {
    return pane.View()->ColumnRect(row, column).center();
  }
  static QPoint belowRows(const CTreeListCtrl& pane) {
    return pane.View()->RowRect(pane.RowCount() - 1).bottomLeft() + QPoint(40, 20);
  }

  // Tab in the pane asks the document for hint 3 (the tree takes the focus).
 private:
  std::unique_ptr<QWidget> host_;
};

}  // namespace gui_test
