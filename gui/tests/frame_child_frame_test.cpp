/*
 * Tests the workspace window inside the main window and, separately, its picture pane.
 * ChildFrameTest builds a real MainWindow, puts a ChildFrame with two plain widgets into it and
 * waits for the layout to settle, after which the tests resize, drag bars, press keys and close
 * the window. Since sizes arrive from the window system with a delay, a test that resizes has to
 * wait with laidOut() before it measures. PictureViewTest needs no main window and shows the view
 * alone at chosen widths.
 */
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>
#include <QTreeWidget>

#include "GuiFixture.h"
#include "gui/frame/ChildFrame.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/frame/PictureImage.h"
#include "gui/frame/PictureView.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

// A workspace window over stand-ins for the tree and the right view, which
// belong to the views of the workspace.
class ChildFrameTest : public GuiFixture {
 protected:
  // Keeps the window active before the workspace window goes in, because the focus and key tests
  // depend on it. A failed ASSERT here keeps the test body from running on a half-built window.
  void SetUp() override {
    GuiFixture::SetUp();
    window = std::make_unique<MainWindow>(AppServices{prompter, dialogs, help});
    window->resize(900, 600);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    tree = new QTreeWidget;
    right = new QPlainTextEdit;
    frame = new ChildFrame(tree, right);
    subWindow = window->addChildFrame(frame);
    ASSERT_TRUE(laidOut(window->size()));
  }
  // The window goes before the base fixture is torn down, as it was built from prompter, dialogs
  // and help.
  void TearDown() override {
    window.reset();
    GuiFixture::TearDown();
  }

  // Waits until the window has `size` from the window system and the
  // maximised workspace window fills its area.
  [[nodiscard]] bool laidOut(QSize size) const {
    // The three conditions are polled together, as the main window may already have its size while
    // the workspace window still has the old one. qWaitFor() runs the event loop meanwhile and
    // answers false on timeout, which callers assert on.
    return QTest::qWaitFor([&] {
      return window->size() == size && subWindow->isMaximized() &&
             subWindow->size() == window->mdiArea()->viewport()->size();
    });
  }

  int pictureHeight() const { return frame->pictureView()->height(); }
  int leftColumnWidth() const { return frame->columnSplitter()->sizes().value(0); }

  // Drags a splitter's first bar by `delta` pixels the way a user would.
  static void dragBar(QSplitter* splitter, QPoint delta) {
    // Qt counts a splitter's handles from 0 but hides that one; handle 1 lies between the first
    // two widgets.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(handle, from + delta);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, from + delta);
  }

  std::unique_ptr<MainWindow> window;
  // SetUp passes tree and right to the frame and the frame to the window; the fixture itself
  // deletes none of these plain pointers.
  QTreeWidget* tree = nullptr;
  QPlainTextEdit* right = nullptr;
  ChildFrame* frame = nullptr;
  QMdiSubWindow* subWindow = nullptr;
};

TEST_F(ChildFrameTest, OpensMaximisedWithTheLeftColumn215PixelsWide) {
  EXPECT_TRUE(subWindow->isMaximized());
  EXPECT_EQ(window->activeChildFrame(), frame);
  EXPECT_EQ(leftColumnWidth(), 215);
  EXPECT_EQ(frame->treeView(), tree);
  EXPECT_EQ(frame->rightView(), right);
  EXPECT_EQ(frame->pictureView()->objectName(), QStringLiteral("227"));
}

TEST_F(ChildFrameTest, PictureKeeps65PixelsWhateverTheWindowHeight) {
  // The heights go 600, 300, 800, 600, so the pane has to survive shrinking, growing and the way
  // back.
  for (const QSize size : {QSize(900, 600), QSize(700, 300), QSize(1000, 800), QSize(900, 600)}) {
    window->resize(size);
    ASSERT_TRUE(laidOut(size)) << size.height();
    EXPECT_EQ(pictureHeight(), 65) << size.height();
    // Tree, bar and picture must add up to the full height, so the tree alone takes up what a
    // resize adds or removes.
    EXPECT_EQ(tree->height() + frame->leftSplitter()->handleWidth() + pictureHeight(), frame->height());
    EXPECT_EQ(leftColumnWidth(), 215) << size.width();
  }
}

TEST_F(ChildFrameTest, TreePictureBarTakesNoDragButTheColumnBarDoes) {
  QSplitterHandle* fixedBar = frame->leftSplitter()->handle(1);
  // Looks up which widget a real click at the bar's centre would reach. This needs its own check
  // because dragBar() hands its events straight to the handle, whatever lies at that point.
  const QPoint onFixedBar = fixedBar->mapTo(frame->leftSplitter(), fixedBar->rect().center());
  EXPECT_NE(frame->leftSplitter()->childAt(onFixedBar), fixedBar);
  EXPECT_EQ(fixedBar->cursor().shape(), Qt::ArrowCursor);

  const QList<int> before = frame->leftSplitter()->sizes();
  dragBar(frame->leftSplitter(), QPoint(0, -120));
  EXPECT_EQ(frame->leftSplitter()->sizes(), before);
  EXPECT_EQ(pictureHeight(), 65);

  // 215 + 50 = 265, the width that must also outlast the resize below.
  dragBar(frame->columnSplitter(), QPoint(50, 0));
  EXPECT_EQ(leftColumnWidth(), 265);
  // A dragged column keeps its width as the window changes.
  window->resize(1000, 500);
  ASSERT_TRUE(laidOut(QSize(1000, 500)));
  EXPECT_EQ(leftColumnWidth(), 265);
}

TEST_F(ChildFrameTest, F6AndShiftF6CycleTheFocusOverTreePictureAndRightView) {
  tree->setFocus();
  // Starting from the tree, three presses make a full round; the Shift+F6 that follows must then
  // wrap backwards from the tree to the right view.
  QWidget* order[] = {frame->pictureView(), right, tree};
  for (QWidget* expected : order) {
    QTest::keyClick(window.get(), Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), expected);
  }
  QTest::keyClick(window.get(), Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), right);
}

TEST_F(ChildFrameTest, PaneCommandsAreDisabledOnceTheWorkspaceWindowIsGone) {
  EXPECT_TRUE(window->action(ID_NEXT_PANE)->isEnabled());
  subWindow->close();
  // The window may go only once the event loop runs, so the state is polled before the actions are
  // checked.
  EXPECT_TRUE(QTest::qWaitFor([this] { return window->activeChildFrame() == nullptr; }));
  EXPECT_FALSE(window->action(ID_NEXT_PANE)->isEnabled());
  EXPECT_FALSE(window->action(ID_PREV_PANE)->isEnabled());
}

class PictureViewTest : public GuiFixture {};

TEST_F(PictureViewTest, PictureIsCentredOnWhiteAndScrollsWhenThePaneIsNarrower) {
  // The picture is 200 wide, so x is half the spare width: (400 - 200) / 2 = 100, while the single
  // spare pixel at 201 rounds down to 0. Scrolling starts below 200, not at it.
  const struct {
    int width;
    int x;
    bool scrolls;
  } cases[] = {{400, 100, false}, {201, 0, false}, {200, 0, false}, {150, 0, true}};
  const QColor frameColour = workspacePicture().pixelColor(0, 0);
  // The checks below tell picture from background by colour, which works only if the picture's
  // edge isn't white itself.
  ASSERT_NE(frameColour, QColor(Qt::white));
  for (const auto& c : cases) {
    PictureView view;
    view.resize(c.width, 65);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view)) << c.width;
    EXPECT_EQ(view.imageRect(c.width), QRect(c.x, 0, 200, 50)) << c.width;
    EXPECT_EQ(view.horizontalScrollBar()->maximum() > 0, c.scrolls) << c.width;
    const QImage shown = view.viewport()->grab().toImage();
    if (c.x > 0) {
      EXPECT_EQ(shown.pixelColor(c.x - 1, 10), QColor(Qt::white)) << c.width;
    }
    EXPECT_EQ(shown.pixelColor(c.x, 10), frameColour) << c.width;
    // Row 50 is the first below the picture. A scroll bar can take height from the 65 pixel pane,
    // so the row is sampled only where the viewport still has it.
    if (shown.height() > 50) {
      EXPECT_EQ(shown.pixelColor(c.x + 10, 50), QColor(Qt::white)) << c.width;
    }
  }
  EXPECT_EQ(workspacePicture().size(), QSize(200, 50));
  EXPECT_EQ(workspacePicture().depth(), 24);
}

}  // namespace
}  // namespace gui_test
