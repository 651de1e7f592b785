#include "gui/logo/BadgeArt.h"

#include <algorithm>
#include <array>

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

enum Colour : std::uint8_t { kNavy = 4, kSilver = 7, kYellow = 11, kWhite = 15, kTeal = 6 };

// A white frame round a navy field, a yellow sash from corner to corner and a
// silver ring in the middle.
std::uint8_t colourAt(int x, int y, int width, int height) {
  const int edge = std::max(2, width / 40);
  if (x < edge || y < edge || x >= width - edge || y >= height - edge) return kWhite;
  const long long cx = width / 2, cy = height / 2;
  const long long dx = x - cx, dy = y - cy;
  const long long radius = std::min(width, height) * 3 / 10, thickness = std::max(3, width / 24);
  const long long distance = dx * dx + dy * dy;
  if (distance <= radius * radius && distance >= (radius - thickness) * (radius - thickness)) return kSilver;
  const long long sash = static_cast<long long>(x) * height - static_cast<long long>(y) * width;
  if (sash >= -static_cast<long long>(width) * height / 12 &&
      sash <= static_cast<long long>(width) * height / 12)
    return kYellow;
  return (x / 8 + y / 8) % 2 ? kNavy : kTeal;
}

void put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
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
  const std::uint32_t stride = static_cast<std::uint32_t>((width * 4 + 31) / 32 * 4);
  const std::uint32_t pixelOffset = 14 + 40 + 16 * 4;
  const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(height);

  std::vector<std::uint8_t> file;
  file.reserve(pixelOffset + pixelBytes);
  file.push_back('B');
  file.push_back('M');
  put32(file, pixelOffset + pixelBytes);
  put32(file, 0);
  put32(file, pixelOffset);
  put32(file, 40);
  put32(file, static_cast<std::uint32_t>(width));
  put32(file, static_cast<std::uint32_t>(height));
  put16(file, 1);
  put16(file, 4);
  put32(file, 0);  // no compression
  put32(file, pixelBytes);
  put32(file, 2835);
  put32(file, 2835);
  put32(file, 16);
  put32(file, 16);
  for (const auto& colour : kPalette) {
    file.insert(file.end(), colour.begin(), colour.end());
    file.push_back(0);
  }
  // Rows bottom-up, two pixels a byte, high nibble first.
  for (int row = height - 1; row >= 0; --row) {
    std::vector<std::uint8_t> line(stride, 0);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t index = colourAt(x, row, width, height);
      line[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
    }
    file.insert(file.end(), line.begin(), line.end());
  }
  return file;
}

}  // namespace qrn::gui
