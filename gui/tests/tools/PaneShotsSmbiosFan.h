#pragma once
// Pictures of the SMBIOS and fan-control panes for the shot program: the
// SMBIOS pane with a prompted string and the edit box open, the fan-control
// pane with the edit box open, and the fan-control warning.

#include <QString>
#include <QStringList>

namespace qrn::gui {
class QrnApp;
}

namespace qrn::gui::shots {

// `app` holds an open workspace with SMBIOS strings and fan control (its
// first string becomes a prompt). Writes "smbios-prompt-edit.png",
// "fan-control-edit.png" and "fan-control-warning.png" into `folder`;
// answers the paths written.
QStringList savePaneShotsSmbiosFan(QrnApp& app, const QString& folder);

}  // namespace qrn::gui::shots
