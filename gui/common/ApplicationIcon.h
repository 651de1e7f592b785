#pragma once
// The program's window icon, drawn rather than stored; the main window, the
// About box and the boot-logo editor show it.

#include <QIcon>

namespace qrn::gui {

QIcon applicationIcon();

}  // namespace qrn::gui
