// The modules pane's screenshots, taken by the pictures the pane tests also
// take, over the session's open workspace.

#include <cstdio>

#include "PaneShotsModules.h"
#include "ShotSession.h"

namespace shots {

void addModulesShots(ShotList& shots) {
  shots.emplace_back("modules", [](ShotSession& session) {
    if (gui_shots::saveModulesPaneShots(session.app(), session.outputFolder()).isEmpty())
      std::fprintf(stderr, "gui-pane-shots: no modules pictures\n");
  });
}

}  // namespace shots
