#pragma once
// The SMBIOS pane's pictures, drawn here: the row strip (two 16-pixel images,
// blank and the prompt sign, on the mask colour RGB(0, 128, 128)) and the
// header strip (the prompt sign alone, on RGB(192, 192, 192)).

#include <QColor>
#include <QImage>

namespace qrn::gui {

inline const QColor kSmbiosRowMaskColor{0, 128, 128};
inline const QColor kSmbiosHeaderMaskColor{192, 192, 192};
inline constexpr int kSmbiosImageSize = 16;

// Image 0 blank, image 1 the prompt sign.
QImage smbiosRowStrip();
// Image 0 the prompt sign.
QImage smbiosHeaderStrip();

}  // namespace qrn::gui
