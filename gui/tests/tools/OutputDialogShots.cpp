// output-dialog-shots <folder>: the installation files and report dialogs as
// the real application shows them for the sample release's workspace, with
// and without the modules component, saved as PNG files into <folder>.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <cstdio>
#include <utility>

#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/tools/ShotSession.h"
#include "platform/ComRuntime.h"
#include "server/typelib/SubsystemMask.h"

namespace {

struct Workspace {
  const char* name;
  LONG subsystems;
};

// Both workspaces share this base, so their pictures differ only by the modules component: the
// first entry below ORs in the flex bit, the second uses the base as it is.
constexpr LONG kWithoutModules = SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_ENVCTL;
constexpr Workspace kWorkspaces[] = {{"modules", kWithoutModules | SUB_SYS_MASK_FLEX},
                                     {"no-modules", kWithoutModules}};

// The picture has to be taken before reject(), which closes the dialog without accepting it, so
// nothing is generated from it.
void saveAtSize(shots::ShotSession& session, QDialog& dialog, const QString& name) {
  dialog.adjustSize();
  session.saveWidget(dialog, name);
  dialog.reject();
}

// Each picture name joins the dialog's name and the suffix: "install-files" with "-modules" gives
// "install-files-modules". Two dialogs for two workspaces make four pictures.
void shoot(shots::ShotSession& session, const QString& suffix) {
  for (const auto& [command, name] : {std::pair{qrn::gui::ID_GENERATE_INSTALL_FILES, "install-files"},
                                      std::pair{qrn::gui::ID_GENERATE_REPORT, "report"}}) {
    const QString picture = QString::fromLatin1(name) + suffix;
    // The handler must be registered before the action is triggered, because the dialog opens from
    // inside trigger(). It captures `picture` by reference, so it has to run before this pass of
    // the loop ends.
    session.onNextDialog({}, [&](QDialog& dialog) { saveAtSize(session, dialog, picture); });
    session.app().mainWindow()->action(command)->trigger();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: output-dialog-shots <folder>\n");
    return 2;
  }
  if (!shots::ShotSession::prepareProcess()) return 3;
  QApplication application(argc, argv);
  if (FAILED(CoInitialize(nullptr))) return 2;
  int failed = 0;
  for (const Workspace& workspace : kWorkspaces) {
    // A fresh session for each workspace, destroyed at the end of its pass and so before
    // CoUninitialize(). A failed start is counted and the next workspace is still tried.
    shots::ShotSession session({.subsystems = workspace.subsystems});
    if (!session.start(QString::fromLocal8Bit(argv[1]))) {
      ++failed;
      continue;
    }
    shoot(session, QStringLiteral("-") + QString::fromLatin1(workspace.name));
    session.finish();
    if (session.failures() != 0) ++failed;
  }
  CoUninitialize();
  return failed == 0 ? 0 : 1;
}
