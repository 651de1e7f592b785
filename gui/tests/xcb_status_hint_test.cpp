// The status bar's hint under a window manager: one longer than the message
// area leaves is shown whole as the tip of that area.

#include <QLabel>
#include <QStatusBar>
#include <QToolTip>

#include "AppHarness.h"
#include "XServer.h"
#include "gui/frame/MainWindow.h"

namespace gui_test {
namespace {

class XcbStatusHintTest : public OnXServer<AppFixture> {};

TEST_F(XcbStatusHintTest, AHintTheMessageAreaCutsShowsWholeAsItsTip) {
  ASSERT_TRUE(start(savedWorkspace()));
  qrn::gui::MainWindow& window = *app->mainWindow();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(waitUntilActive(window));
  QStatusBar& bar = *window.statusBar();
  const int messageArea = window.statusPane()->geometry().left();
  QString hint = QStringLiteral("Double-click to edit a value.");
  while (bar.fontMetrics().horizontalAdvance(hint) <= messageArea)
    hint += QStringLiteral(" The text of the setting's help goes on.");
  app->setStatusMessage(hint);
  ASSERT_EQ(bar.currentMessage(), hint);

  movePointer(bar, QPoint(messageArea / 2, bar.height() / 2));
  EXPECT_TRUE(waitFor([&] { return QToolTip::isVisible() && QToolTip::text() == hint; },
                      "the whole hint to show as the tip"));
}

}  // namespace
}  // namespace gui_test
