#pragma once
// Bitmap 136: the splash picture, 501 by 317 pixels, drawn by the program.

#include <QPixmap>

namespace qrn::gui {

inline constexpr int kSplashWidth = 501;
inline constexpr int kSplashHeight = 317;

QPixmap splashPicture();

}  // namespace qrn::gui
