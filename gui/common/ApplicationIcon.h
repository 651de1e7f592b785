#pragma once
// The program's icon, drawn rather than stored; the main window, the About box
// and the boot-logo editor show it, and the build writes it out for the desktop.

#include <QIcon>
#include <QImage>

namespace qrn::gui {

// The program's window icon.
QIcon applicationIcon();
// The same picture, `size` pixels square: what the desktop shows for the
// program and its workspace files (qrn-app-icon writes it out).
QImage applicationIconImage(int size);

}  // namespace qrn::gui
