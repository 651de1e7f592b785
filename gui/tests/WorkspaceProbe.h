#pragma once
// What the dialog tests read back after a dialog ran: the open workspace's
// mask and map file from the server, and the tree's branches.

#include <QString>
#include <vector>

#include "gui/app/QrnApp.h"

class QTreeWidgetItem;

namespace gui_test {

// The open workspace's subsystem mask as the server answers it.
LONG workspaceMask(const qrn::gui::QrnApp& app);
QString workspaceMapFile(const qrn::gui::QrnApp& app);
// The wrapper types of the tree's branches under "My System", in order.
std::vector<int> treeBranches(const qrn::gui::QrnApp& app);
// Selects the tree's last branch; a rebuilt tree has "My System" selected again.
void selectLastBranch(const qrn::gui::QrnApp& app);
bool mySystemSelected(const qrn::gui::QrnApp& app);
// The first fan-control setting without choices, in tree order; null when there is none.
CComPtr<IThermSetting> firstNumericThermSetting(const qrn::gui::QrnApp& app);
// The setting's value as a 32-bit integer; -1 when it has none.
LONG thermValue(IThermSetting* setting);
LONG asLong(const VARIANT& value);

}  // namespace gui_test
