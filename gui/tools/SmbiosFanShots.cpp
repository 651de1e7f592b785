// The SMBIOS and fan-control panes' screenshots, taken by the pictures the
// pane tests also take, over the session's open workspace.

#include <cstdio>

#include "PaneShotsSmbiosFan.h"
#include "ShotSession.h"

namespace shots {

void addSmbiosFanShots(ShotList& shots) {
  shots.emplace_back("smbios and fan control", [](ShotSession& session) {
    if (qrn::gui::shots::savePaneShotsSmbiosFan(session.app(), session.outputFolder()).isEmpty())
      std::fprintf(stderr, "gui-pane-shots: no SMBIOS or fan-control pictures\n");
  });
}

}  // namespace shots
