#pragma once
// Our own toolbar button images, 16 by 15 pixels, drawn rather than stored.

#include <QIcon>
#include <QImage>

namespace qrn::gui {

inline constexpr int kToolbarImageWidth = 16;
inline constexpr int kToolbarImageHeight = 15;

// The image of a toolbar command; a null icon for a command without a button.
QIcon toolbarIcon(int commandId);
// The program's window icon.
QIcon applicationIcon();
// The same picture, `size` pixels square: what the desktop shows for the
// program and its workspace files (qrn-app-icon writes it out).
QImage applicationIconImage(int size);

}  // namespace qrn::gui
