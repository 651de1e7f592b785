#pragma once
// The setup pane's pictures, drawn by the program in the layout of its two
// bitmaps: the row strip (five 16-pixel images on the mask colour
// RGB(0, 128, 128): blank, warning sign, blank, padlock, faded padlock) and
// the header strip (three on RGB(192, 192, 192): padlock, faded padlock,
// warning sign).

#include <QColor>
#include <QImage>

namespace qrn::gui {

inline constexpr int kSetupImageSize = 16;
inline const QColor kSetupRowMask(0, 128, 128);
inline const QColor kSetupHeaderMask(192, 192, 192);

// Row images.
inline constexpr int kSetupImageBlank = 0;
inline constexpr int kSetupImageWarning = 1;
inline constexpr int kSetupImageCleared = 2;
inline constexpr int kSetupImageLocked = 3;
inline constexpr int kSetupImageHidden = 4;

QImage setupRowBitmap();     // 80 by 16
QImage setupHeaderBitmap();  // 48 by 16

}  // namespace qrn::gui
