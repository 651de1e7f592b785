// Accelerators pressed through the X server into the main window.

#include <QTest>

#include "AppHarness.h"
#include "XServer.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/MainWindow.h"

namespace gui_test {
namespace {

class XcbKeysTest : public OnXServer<AppFixture> {
 protected:
  // The application started on a saved workspace, its main window active.
  qrn::gui::MainWindow& startOnWorkspace() {
    EXPECT_TRUE(start(savedWorkspace()));
    qrn::gui::MainWindow& window = *app->mainWindow();
    window.show();
    window.activateWindow();
    EXPECT_TRUE(waitUntilActive(window));
    return window;
  }
};

TEST_F(XcbKeysTest, CtrlWClosesTheOpenWorkspace) {
  startOnWorkspace();
  ASSERT_NE(app->document(), nullptr);
  ASSERT_FALSE(app->document()->isModified());
  pressKeys(QStringLiteral("ctrl+w"));
  EXPECT_TRUE(waitFor([this] { return app->document() == nullptr; }, "the workspace to close"));
}

}  // namespace
}  // namespace gui_test
