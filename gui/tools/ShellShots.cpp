// Starts the real application on the bundled sample release and saves its
// shell as PNGs:
//   shell-shots <folder>
// writes shell-main-empty.png, shell-about.png, shell-create.png,
// shell-create-sample.png and shell-main-workspace.png into the folder.

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <cstdio>

#include "ShotSession.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/dialogs/NewWorkspaceDialog.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "platform/ComRuntime.h"

namespace {

using namespace qrn::gui;

void shoot(shots::ShotSession& session) {
  session.setProductValue(u"PackageVersion", QStringLiteral("1.1.0.0042"));
  session.answerFileDialogs({session.sampleRelease()});
  MainWindow& window = *session.app().mainWindow();
  window.resize(1024, 720);
  session.saveWindow(QStringLiteral("shell-main-empty"));

  session.onNextDialog(QStringLiteral("shell-about"), [](QDialog& dialog) { dialog.reject(); });
  window.action(ID_APP_ABOUT)->trigger();
  session.onNextDialog(QStringLiteral("shell-create"), [&](QDialog& dialog) {
    auto* browse = dialog.findChild<QPushButton*>(QString::number(NewWorkspaceDialog::kBrowseId));
    if (browse)
      browse->click();
    else
      session.fail(QStringLiteral("the create dialog has no Browse button"));
    session.saveWidget(dialog, QStringLiteral("shell-create-sample"));
    dialog.reject();
  });
  window.action(ID_FILE_NEW)->trigger();

  if (session.app().openDocumentFile(session.sampleWorkspace()))
    session.saveWindow(QStringLiteral("shell-main-workspace"));
  else
    session.fail(QStringLiteral("the sample workspace did not open"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shell-shots <folder>\n");
    return 2;
  }
  if (!shots::ShotSession::prepareProcess()) return 3;
  QApplication application(argc, argv);
  QApplication::setOrganizationName(loadString(IDS_REGISTRY_KEY));
  QApplication::setApplicationName(loadString(IDS_APP_NAME));
  if (FAILED(CoInitialize(nullptr))) return 3;
  bool ok = false;
  {
    shots::ShotSession session({.openWorkspace = false, .boxes = shots::BoxAnswer::Fail});
    if (session.start(QString::fromLocal8Bit(argv[1]))) {
      shoot(session);
      ok = session.failures() == 0;
    }
  }
  CoUninitialize();
  return ok ? 0 : 1;
}
