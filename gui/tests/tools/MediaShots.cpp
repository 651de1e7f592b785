// Saves the Generate Media sheet's two tabs and its progress dialog as PNGs:
// the real application opens the sample workspace and runs Generate Media.
//   media-shots <output folder>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <cstdio>

#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/output/media/GenerateFloppyFilesPage.h"
#include "gui/output/media/GenerateFloppyPropertySheet.h"
#include "gui/output/media/ProgressDialog.h"
#include "gui/tools/ShotSession.h"
#include "platform/ComRuntime.h"

namespace {

using namespace qrn::gui;

void showAtSize(QWidget& widget) {
  widget.adjustSize();
  widget.show();
  widget.raise();
}

// The sheet's tabs and a progress dialog over its files page, then Cancel.
void shoot(shots::ShotSession& session) {
  // The DOS tool the files page offers to copy.
  const QString dos = session.folder() + QStringLiteral("/dos");
  QDir().mkpath(dos);
  QFile(dos + QStringLiteral("/QUARNEX.EXE")).open(QIODevice::WriteOnly);
  session.setProductValue(u"DOS Location", dos);

  bool ran = false;
  session.onNextDialog({}, [&](QDialog& dialog) {
    auto* sheet = qobject_cast<GenerateFloppyPropertySheet*>(&dialog);
    if (!sheet) {
      session.fail(QStringLiteral("Generate Media did not open its sheet"));
      dialog.reject();
      return;
    }
    showAtSize(*sheet);
    session.saveWidget(*sheet, QStringLiteral("media-files"));
    sheet->tabs().setCurrentIndex(1);
    session.saveWidget(*sheet, QStringLiteral("media-options"));
    sheet->tabs().setCurrentIndex(0);
    ProgressDialog progress(&sheet->filesPage());
    for (int i = 0; i < 3; ++i) progress.stepIt();
    showAtSize(progress);
    session.saveWidget(progress, QStringLiteral("media-progress"));
    ran = true;
    dialog.reject();
  });
  session.app().mainWindow()->action(ID_GENERATE_MEDIA)->trigger();
  if (!ran) session.fail(QStringLiteral("Generate Media showed no sheet"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: media-shots <output folder>\n");
    return 2;
  }
  if (!shots::ShotSession::prepareProcess()) return 3;
  QApplication application(argc, argv);
  if (FAILED(CoInitialize(nullptr))) return 1;
  bool ok = false;
  {
    // Nothing may wait for a user: every box answers Cancel (or No).
    shots::ShotSession session({.boxes = shots::BoxAnswer::Decline});
    if (session.start(QString::fromLocal8Bit(argv[1]))) {
      shoot(session);
      ok = session.failures() == 0;
    }
  }
  CoUninitialize();
  return ok ? 0 : 1;
}
