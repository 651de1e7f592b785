#pragma once
// Our own toolbar button images, 16 by 15 pixels, drawn rather than stored.

#include <QIcon>

namespace qrn::gui {

inline constexpr int kToolbarImageWidth = 16;
inline constexpr int kToolbarImageHeight = 15;

// The image of a toolbar command; a null icon for a command without a button.
QIcon toolbarIcon(int commandId);

}  // namespace qrn::gui
