#pragma once
// Picture 227: the 200 by 50 picture under the workspace tree, our own art,
// drawn once rather than stored.

#include <QImage>

namespace qrn::gui {

inline constexpr int kWorkspacePictureId = 227;
inline constexpr int kWorkspacePictureWidth = 200;
inline constexpr int kWorkspacePictureHeight = 50;

// 24 bits per pixel; every edge pixel is the frame colour, never white.
const QImage& workspacePicture();

}  // namespace qrn::gui
