// qrn-dialog-shots: opens the sample workspace in the application and saves
// the Tools dialogs as PNGs: Options, Add/Remove Components and the release
// update, the last also with a file chosen.
//   qrn-dialog-shots <output folder>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <cstdio>

#include "ShotSession.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/dialogs/UpdateBiosFileDlg.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "platform/ComRuntime.h"

namespace {

using namespace qrn::gui;

// Each dialog is saved as it opens, then cancelled.
void cancel(QDialog& dialog) { dialog.reject(); }

void shoot(shots::ShotSession& session) {
  session.answerFileDialogs({session.sampleRelease()});
  session.onNextDialog(QStringLiteral("dialog-options"), cancel);
  session.onNextDialog(QStringLiteral("dialog-components"), cancel);
  session.onNextDialog(QStringLiteral("dialog-update-release"), [&](QDialog& dialog) {
    dialog.findChild<QPushButton*>(QString::number(UpdateBiosFileDlg::kBrowseId))->click();
    session.saveWidget(dialog, QStringLiteral("dialog-update-release-chosen"));
    dialog.reject();
  });
  for (int command : {ID_TOOLS_OPTIONS, ID_TOOLS_COMPONENTS, ID_TOOLS_UPDATE_RELEASE})
    session.app().mainWindow()->action(command)->trigger();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qrn-dialog-shots <output folder>\n");
    return 2;
  }
  if (!shots::ShotSession::prepareProcess()) return 3;
  QApplication application(argc, argv);
  QApplication::setOrganizationName(loadString(IDS_REGISTRY_KEY));
  QApplication::setApplicationName(loadString(IDS_APP_NAME));
  if (FAILED(CoInitialize(nullptr))) return 1;
  bool ok = false;
  {
    shots::ShotSession session;
    if (session.start(QString::fromLocal8Bit(argv[1]))) {
      shoot(session);
      ok = session.failures() == 0;
    }
  }
  CoUninitialize();
  return ok ? 0 : 1;
}
