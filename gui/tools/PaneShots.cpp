// gui-pane-shots: runs the real application on a workspace made from the
// sample release and saves the panes' screenshots as PNG files.
//   gui-pane-shots <output folder>
// Each shot starts from a freshly opened workspace.

#include <QApplication>
#include <cstdio>

#include "ShotSession.h"
#include "platform/ComRuntime.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gui-pane-shots <output folder>\n");
    return 2;
  }
  if (!shots::ShotSession::prepareProcess()) return 3;
  QApplication application(argc, argv);
  if (FAILED(CoInitialize(nullptr))) return 3;
  shots::ShotList list;
  shots::addSetupShots(list);
  shots::addSmbiosFanShots(list);
  shots::addModulesShots(list);
  int failed = 0;
  for (auto& [name, shot] : list) {
    shots::ShotSession session;
    if (!session.start(QString::fromLocal8Bit(argv[1]))) {
      std::fprintf(stderr, "gui-pane-shots: %s: no session\n", name.c_str());
      ++failed;
      continue;
    }
    shot(session);
    session.finish();
    if (session.failures() != 0) ++failed;
  }
  CoUninitialize();
  return failed == 0 ? 0 : 1;
}
