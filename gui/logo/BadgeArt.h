#pragma once
// The maker's badge drawn on the boot logo, one bitmap per screen-size class
// (215: 208x200, 216: 130x124, 217: 163x157). The art is made here as
// 16-colour BMP files, so the program carries no binary resources.

#include <QSize>
#include <cstdint>
#include <vector>

namespace qrn::gui {

inline constexpr int IDB_BADGE_LARGE = 215;   // frame 1024x768
inline constexpr int IDB_BADGE_SMALL = 216;   // frame 640x480
inline constexpr int IDB_BADGE_MEDIUM = 217;  // frame 800x600

// The bitmap's size; empty for an id that is no badge.
QSize badgeSize(int bitmapId);
// The whole BMP file of the badge; empty for an id that is no badge.
std::vector<std::uint8_t> badgeBitmapFile(int bitmapId);

}  // namespace qrn::gui
