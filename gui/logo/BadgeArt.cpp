/*
 * Builds a badge as a complete 16-colour BMP file in memory. badgeSize maps the id to its
 * dimensions and thereby decides which ids are valid; badgeBitmapFile writes the headers and
 * palette, then asks colourAt for the palette index of each pixel. The shapes are computed from
 * the width and height, so the same drawing serves every size.
 */
#include "gui/logo/BadgeArt.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/ByteCursor.h"

namespace qrn::gui {

namespace {

// The sixteen colours of the classic VGA palette, as blue, green, red.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette{{
    {0, 0, 0},
    {0, 0, 128},
    {0, 128, 0},
    {0, 128, 128},
    {128, 0, 0},
    {128, 0, 128},
    {128, 128, 0},
    {192, 192, 192},
    {128, 128, 128},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 0, 0},
    {255, 0, 255},
    {255, 255, 0},
    {255, 255, 255},
}};

// The values are indices into kPalette, so reordering the palette changes the drawing.
enum Colour : std::uint8_t { kNavy = 4, kSilver = 7, kYellow = 11, kWhite = 15, kTeal = 6 };

// A white frame round a navy field, a yellow sash from corner to corner and a
// silver ring in the middle.
std::uint8_t colourAt(int x, int y, int width, int height) {
  const int edge = std::max(2, width / 40);
  if (x < edge || y < edge || x >= width - edge || y >= height - edge) return kWhite;
  const long long cx = width / 2, cy = height / 2;
  const long long dx = x - cx, dy = y - cy;
  // At 208x200 the radius is 200 * 3 / 10 = 60 and the thickness 208 / 24 = 8, so the ring lies
  // between 52 and 60 pixels from the centre. Squared distances avoid a square root.
  const long long radius = std::min(width, height) * 3 / 10, thickness = std::max(3, width / 24);
  const long long distance = dx * dx + dy * dy;
  if (distance <= radius * radius && distance >= (radius - thickness) * (radius - thickness)) return kSilver;
  // Zero on the diagonal from top left to bottom right. The limit of width * height / 12 lets the
  // sash reach about width / 12 to either side along a row, some 17 pixels at width 208.
  const long long sash = static_cast<long long>(x) * height - static_cast<long long>(y) * width;
  if (sash >= -static_cast<long long>(width) * height / 12 &&
      sash <= static_cast<long long>(width) * height / 12)
    return kYellow;
  // The field is a checkerboard of 8-pixel squares.
  return (x / 8 + y / 8) % 2 ? kNavy : kTeal;
}

}  // namespace

QSize badgeSize(int bitmapId) {
  switch (bitmapId) {
    case IDB_BADGE_LARGE:
      return {208, 200};
    case IDB_BADGE_SMALL:
      return {130, 124};
    case IDB_BADGE_MEDIUM:
      return {163, 157};
    default:
      return {};
  }
}

std::vector<std::uint8_t> badgeBitmapFile(int bitmapId) {
  const QSize size = badgeSize(bitmapId);
  if (size.isEmpty()) return {};
  const int width = size.width(), height = size.height();
  // BMP rows are padded to a multiple of four bytes: 130 pixels need 65 bytes, and (520 + 31) / 32
  // * 4 gives 68.
  const std::uint32_t stride = static_cast<std::uint32_t>((width * 4 + 31) / 32 * 4);
  const std::uint32_t pixelOffset = 14 + 40 + 16 * 4;
  const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(height);

  ByteWriter file;
  file.data().reserve(pixelOffset + pixelBytes);
  // The file header, then the information header of a 16-colour bitmap.
  file.u8('B').u8('M').u32le(pixelOffset + pixelBytes).u32le(0).u32le(pixelOffset);
  file.u32le(40)
      .u32le(static_cast<std::uint32_t>(width))
      .u32le(static_cast<std::uint32_t>(height))
      .u16le(1)
      .u16le(4)
      .u32le(0)  // no compression
      .u32le(pixelBytes)
      .u32le(2835)
      .u32le(2835)
      .u32le(16)
      .u32le(16);
  for (const auto& colour : kPalette) file.bytes(colour).u8(0);
  // Rows bottom-up, two pixels a byte, high nibble first.
  std::vector<std::uint8_t> line(stride);
  for (int row = height - 1; row >= 0; --row) {
    // Pixels are OR-ed in below, so the previous row's nibbles must be cleared first; this also
    // zeroes the padding.
    std::fill(line.begin(), line.end(), 0);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t index = colourAt(x, row, width, height);
      line[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
    }
    file.bytes(line);
  }
  return std::move(file.data());
}

}  // namespace qrn::gui
