// Where the highlight and the focus are under a real window system: a click
// beside the workspace tree's items keeps its current item highlighted, and
// the About box opens with the focus on OK.

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include "XServer.h"
#include "gui/common/DialogRunner.h"
#include "gui/frame/CommandIds.h"
#include "pane_fixture.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

// Counts the button releases a widget has had.
class ReleaseCount : public QObject {
 public:
  // Qt drops the filter by itself when this object is destroyed, so a local counter needs no
  // removal.
  explicit ReleaseCount(QWidget& widget) { widget.installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) ++count_;
    // Passes the event on; a swallowed release would change the very click being tested.
    return false;
  }

 private:
  int count_ = 0;
};

class XcbTreeAndAboutTest : public OnXServer<PaneFixture> {
 protected:
  // A member rather than a local, since dialogRunner keeps its address beyond the test's body.
  QtDialogRunner realDialogs;
};

TEST_F(XcbTreeAndAboutTest, AClickBesideTheTreesItemsKeepsTheCurrentOneHighlighted) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  ASSERT_TRUE(waitUntilActive(window()));
  selectSetupGroup();
  QTreeWidgetItem* current = tree().currentItem();
  ASSERT_NE(current, nullptr);
  ASSERT_TRUE(current->isSelected());
  QWidget& rows = *tree().viewport();
  // Five pixels above the bottom edge, which is beside the items only while they don't fill the
  // tree; the assertion below checks that.
  const QPoint empty(rows.width() / 2, rows.height() - 5);
  ASSERT_EQ(tree().itemAt(empty), nullptr) << "the tree's items reach its bottom";

  ReleaseCount releases(rows);
  clickAt(rows, empty);
  // The expected state is the same as before the click, so without this wait the checks could pass
  // before the click had any effect.
  ASSERT_TRUE(waitFor([&] { return releases.count() == 1; }, "the click to arrive"));
  EXPECT_EQ(tree().currentItem(), current);
  EXPECT_TRUE(current->isSelected());
  EXPECT_EQ(tree().selectedItems(), QList<QTreeWidgetItem*>{current});
}

TEST_F(XcbTreeAndAboutTest, TheAboutBoxOpensWithTheFocusOnOk) {
  dialogRunner = &realDialogs;
  ASSERT_TRUE(start());
  window().show();
  window().activateWindow();
  ASSERT_TRUE(waitUntilActive(window()));
  QString focused;
  {
    ModalAnswers answers;
    answers.then([&focused](QWidget& modal) {
      QWidget* focus = QApplication::focusWidget();
      // A focus in another window, or none, is kept as readable text, so the comparison at the end
      // fails with a useful message.
      focused =
          focus && focus->window() == &modal ? focus->objectName() : QStringLiteral("(outside the box)");
      // Return closes the box through its button, which lets the trigger() below come back.
      pressKeys(QStringLiteral("Return"));
    });
    // The answer has to be queued before this call, as the box runs modally inside it.
    window().action(ID_APP_ABOUT)->trigger();
    EXPECT_TRUE(
        waitFor([&answers] { return answers.allAnswered(); }, "the About box to be answered and closed"));
  }
  EXPECT_EQ(focused, QStringLiteral("1")) << "the focus is on " << focused.toStdString();
}

}  // namespace
}  // namespace gui_test
