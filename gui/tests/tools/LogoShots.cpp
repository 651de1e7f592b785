// The boot-logo editor in each of its three frames with the badge, and the
// custom-position dialog, saved as PNGs:
//   logo-shots <folder>
// writes logo-640x480.png, logo-800x600.png, logo-1024x768.png and
// logo-custom.png. Pictures are drawn here; no module is written.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <deque>

#include "gui/app/QrnApp.h"
#include "gui/common/DialogRunner.h"
#include "gui/common/HelpLauncher.h"
#include "gui/common/Prompter.h"
#include "gui/logo/LogoEditor.h"
#include "gui/logo/SplashCustomDlg.h"
#include "gui/logo/SplashDlg.h"

namespace {

using namespace qrn::gui;

// Answers the file dialogs with the pictures in turn; boxes with OK.
class ShotPrompter : public Prompter {
 public:
  std::deque<QString> files;
  int messageBox(QWidget*, const QString& text, unsigned, const QString&) override {
    std::fprintf(stderr, "logo-shots: %s\n", qPrintable(text));
    return 1;
  }
  QString openFile(const FileDialogRequest&) override {
    if (files.empty()) return {};
    QString next = files.front();
    files.pop_front();
    return next;
  }
  QString saveFile(const FileDialogRequest&) override { return {}; }
  QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
};

class NoHelp : public HelpLauncher {
 public:
  void showTopic(int) override {}
};

// Shows each dialog, lets it be driven, saves it and closes it.
class ShotRunner : public DialogRunner {
 public:
  QString folder;
  bool ok = true;

  int run(QDialog& dialog) override {
    dialog.show();
    QApplication::processEvents();
    if (auto* editor = qobject_cast<SplashDlg*>(&dialog)) {
      drive(*editor);
    } else {
      save(dialog, QStringLiteral("logo-custom.png"));
      dialog.reject();
    }
    return dialog.result();
  }

 private:
  void save(QWidget& widget, const QString& name) {
    QApplication::processEvents();
    if (!widget.grab().save(QDir(folder).filePath(name))) ok = false;
  }

  // As the user runs it: the menu opens first, so the states are current.
  static void command(SplashDlg& editor, int id) {
    for (QMenu* menu : editor.menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
    editor.action(id)->trigger();
  }

  void drive(SplashDlg& editor) {
    command(editor, SplashDlg::ID_FILE_OPEN_GRAPHICS);
    command(editor, SplashDlg::ID_BADGE_DISPLAY);
    command(editor, SplashDlg::ID_BADGE_LOWER_RIGHT);
    save(editor, QStringLiteral("logo-640x480.png"));
    command(editor, SplashDlg::ID_FILE_OPEN_GRAPHICS);
    command(editor, SplashDlg::ID_BADGE_UPPER_RIGHT);
    save(editor, QStringLiteral("logo-800x600.png"));
    command(editor, SplashDlg::ID_FILE_OPEN_GRAPHICS);
    command(editor, SplashDlg::ID_BADGE_LOWER_LEFT);
    save(editor, QStringLiteral("logo-1024x768.png"));
    command(editor, SplashDlg::ID_BADGE_CUSTOM);
    editor.reject();
  }
};

QString writePicture(const QString& folder, int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor(20, 40, 120));
  sky.setColorAt(1, QColor(240, 160, 60));
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(height / 8);
  painter.setFont(font);
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("%1 x %2").arg(width).arg(height));
  painter.end();
  const QString path = QDir(folder).filePath(
      QStringLiteral("logo-%1.%2").arg(width).arg(QString::fromLatin1(format).toLower()));
  image.save(path, format);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: logo-shots <folder>\n");
    return 2;
  }
  QTemporaryDir pictures;
  ShotPrompter prompter;
  prompter.files = {writePicture(pictures.path(), 640, 480, "BMP"),
                    writePicture(pictures.path(), 800, 600, "JPEG"),
                    writePicture(pictures.path(), 1024, 768, "BMP")};
  ShotRunner runner;
  runner.folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(runner.folder);
  NoHelp help;
  QrnApp app(AppServices{prompter, runner, help}, QCoreApplication::applicationDirPath());
  runLogoEditor(app, nullptr);
  return runner.ok ? 0 : 1;
}
