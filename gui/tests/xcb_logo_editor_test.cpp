// The boot-logo editor under a window manager: its real Open dialog filters
// the folder by the picture types' patterns, and Escape closes the editor
// after its menus were worked from the keyboard.

#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QMenu>
#include <QMenuBar>

#include "LogoEditorFixture.h"
#include "XServer.h"
#include "gui/common/QtPrompter.h"
#include "gui/logo/SplashDlg.h"

namespace gui_test {
namespace {

using qrn::gui::SplashDlg;

// The names the file dialog's list shows as choosable, in its current folder.
QStringList listedNames(QFileDialog& dialog) {
  QStringList names;
  auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  if (!view || !view->model()) return names;
  const QAbstractItemModel& model = *view->model();
  for (int row = 0; row < model.rowCount(view->rootIndex()); ++row) {
    const QModelIndex index = model.index(row, 0, view->rootIndex());
    if (model.flags(index) & Qt::ItemIsEnabled) names.append(index.data().toString());
  }
  names.sort();
  return names;
}

class XcbLogoEditorTest : public OnXServer<LogoEditorFixture> {
 protected:
  void SetUp() override {
    boxes = &realPrompter;
    OnXServer::SetUp();
  }

  // The editor shown and active.
  static ::testing::AssertionResult onScreen(SplashDlg& editor) {
    editor.activateWindow();
    return waitUntilActive(editor);
  }

  qrn::gui::QtPrompter realPrompter;
};

TEST_F(XcbLogoEditorTest, TheOpenDialogListsPicturesWhateverTheCaseOfTheirExtension) {
  picture(QStringLiteral("logo.bmp"), 64, 48);
  picture(QStringLiteral("PHOTO.JPG"), 64, 48, "JPEG");
  QFile(pictureFolder + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
  app->settings().jpegDefaultDir = pictureFolder + '/';
  QString filter;
  QStringList listed;
  runEditor([&](SplashDlg& editor) {
    ASSERT_TRUE(onScreen(editor));
    ModalAnswers answers;
    answers.then([&](QWidget& modal) {
      auto* dialog = qobject_cast<QFileDialog*>(&modal);
      ASSERT_NE(dialog, nullptr) << "not Qt's own file dialog";
      filter = dialog->selectedNameFilter();
      // The folder is read in the background.
      EXPECT_TRUE(waitFor([&] { return listedNames(*dialog).size() >= 2; }, "the pictures to be listed"));
      listed = listedNames(*dialog);
      dialog->reject();
    });
    command(editor, SplashDlg::ID_FILE_OPEN_GRAPHICS);
    EXPECT_TRUE(waitFor([&] { return answers.allAnswered(); }, "the file dialog to be answered"));
    editor.reject();
  });
  EXPECT_TRUE(filter.startsWith(QStringLiteral("All picture types"))) << filter.toStdString();
  EXPECT_EQ(listed, (QStringList{QStringLiteral("PHOTO.JPG"), QStringLiteral("logo.bmp")}));
}

TEST_F(XcbLogoEditorTest, EscapeClosesTheEditorAfterItsMenusWereUsedFromTheKeyboard) {
  runEditor([&](SplashDlg& editor) {
    ASSERT_TRUE(onScreen(editor));
    QMenu* file = editor.menuBar()->actions().front()->menu();
    pressKeys(QStringLiteral("alt+f"));
    ASSERT_TRUE(waitFor([file] { return file->isVisible(); }, "the File menu to open"));
    pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor([file] { return !file->isVisible(); }, "the File menu to close"));
    // The first leaves the menu bar, the second closes the editor.
    pressKeys(QStringLiteral("Escape"));
    pressKeys(QStringLiteral("Escape"));
    EXPECT_TRUE(waitFor([&editor] { return !editor.isVisible(); }, "the editor to close"));
    EXPECT_EQ(editor.result(), QDialog::Rejected);
  });
}

}  // namespace
}  // namespace gui_test
