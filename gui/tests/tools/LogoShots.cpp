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
#include <cstdio>

#include "gui/logo/LogoEditor.h"
#include "gui/logo/SplashDlg.h"
#include "gui/tools/ShotSession.h"
#include "platform/ComRuntime.h"

namespace {

using namespace qrn::gui;

// As the user runs it: the menu opens first, so the states are current.
void command(SplashDlg& editor, int id) {
  // Emitting the signal runs the connected handlers without putting a menu on the screen.
  for (QMenu* menu : editor.menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
  editor.action(id)->trigger();
}

QString writePicture(const QString& folder, int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor(20, 40, 120));
  sky.setColorAt(1, QColor(240, 160, 60));
  // A new QImage has undefined pixels, so the gradient must cover the whole picture.
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(height / 8);
  painter.setFont(font);
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("%1 x %2").arg(width).arg(height));
  // Painting has to end before the image is saved.
  painter.end();
  // The name uses the width and the format, as in logo-800.jpeg, so it does not collide with the
  // screenshots.
  const QString path = QDir(folder).filePath(
      QStringLiteral("logo-%1.%2").arg(width).arg(QString::fromLatin1(format).toLower()));
  image.save(path, format);
  return path;
}

void shoot(shots::ShotSession& session) {
  // One answer for each of the three open commands below, in that order.
  session.answerFileDialogs({writePicture(session.folder(), 640, 480, "BMP"),
                             writePicture(session.folder(), 800, 600, "JPEG"),
                             writePicture(session.folder(), 1024, 768, "BMP")});
  session.onNextDialog({}, [&](QDialog& dialog) {
    auto* editor = qobject_cast<SplashDlg*>(&dialog);
    // Another dialog is rejected as well as reported, so that it does not stay open and block the
    // run.
    if (!editor) {
      session.fail(QStringLiteral("the logo editor did not open"));
      dialog.reject();
      return;
    }
    command(*editor, SplashDlg::ID_FILE_OPEN_GRAPHICS);
    command(*editor, SplashDlg::ID_BADGE_DISPLAY);
    command(*editor, SplashDlg::ID_BADGE_LOWER_RIGHT);
    session.saveWidget(*editor, QStringLiteral("logo-640x480"));
    command(*editor, SplashDlg::ID_FILE_OPEN_GRAPHICS);
    command(*editor, SplashDlg::ID_BADGE_UPPER_RIGHT);
    session.saveWidget(*editor, QStringLiteral("logo-800x600"));
    command(*editor, SplashDlg::ID_FILE_OPEN_GRAPHICS);
    command(*editor, SplashDlg::ID_BADGE_LOWER_LEFT);
    session.saveWidget(*editor, QStringLiteral("logo-1024x768"));
    // The custom command brings up a second dialog, answered by the handler registered below while
    // this one is still running.
    command(*editor, SplashDlg::ID_BADGE_CUSTOM);
    editor->reject();
  });
  session.onNextDialog(QStringLiteral("logo-custom"), [](QDialog& dialog) { dialog.reject(); });
  // Comes last because the dialogs open in here, so the answers and handlers must already be
  // waiting.
  runLogoEditor(session.app(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Exit codes: 2 for wrong usage, 3 when the process cannot be prepared, 1 when COM, the session
  // or a shot fails.
  if (argc != 2) {
    std::fprintf(stderr, "usage: logo-shots <folder>\n");
    return 2;
  }
  if (!shots::ShotSession::prepareProcess()) return 3;
  QApplication application(argc, argv);
  if (FAILED(CoInitialize(nullptr))) return 1;
  bool ok = false;
  {
    // The inner block destroys the session before CoUninitialize, so whatever COM objects it holds
    // are released while COM is still running.
    shots::ShotSession session({.openWorkspace = false});
    if (session.start(QString::fromLocal8Bit(argv[1]))) {
      shoot(session);
      ok = session.failures() == 0;
    }
  }
  CoUninitialize();
  return ok ? 0 : 1;
}
