#pragma once
// Whole rows of bitmap pixels stored straight into the byte planes of a
// buffer of the codec's own kind, and read back from them: palette and
// bit-field tables built once per picture, so the inner loops only index.
// Rows are known to fit before they get here; nothing is checked per pixel.

#include <array>
#include <cstddef>
#include <vector>

#include "platform/Types.h"

namespace dib {

class NearestColour;

// One-byte planes of a picture: red, green, blue (or luminance alone), and
// optionally the overlay (transparency) plane, all `width` samples a row.
struct Planes {
  std::array<BYTE*, 3> colour{};
  int count = 0;
  BYTE* overlay = nullptr;
  std::size_t width = 0;

  BYTE* at(int plane, std::size_t x, std::size_t y) const { return colour[plane] + y * width + x; }
};

// The plane bytes of each palette index; indices past the palette are black.
using PaletteBytes = std::array<std::array<BYTE, 3>, 256>;

// Levels of one bit field, scaled to the full byte range as
// (v * 510 + max) / (2 * max); a field of more than 16 bits is computed.
class FieldLevels {
 public:
  FieldLevels() = default;
  explicit FieldLevels(DWORD mask);
  BYTE operator()(DWORD pixel) const {
    const DWORD v = (pixel & mask_) >> low_;
    if (!table_.empty()) return table_[v];
    return max_ == 0 ? BYTE{0} : static_cast<BYTE>((static_cast<ULONGLONG>(v) * 510 + max_) / (2ull * max_));
  }
  bool IsByte(int shift) const { return mask_ == 0xFFu << shift; }
  // The level table (indexed by the field's value) when the field has one.
  const BYTE* Table() const { return table_.empty() ? nullptr : table_.data(); }
  DWORD Mask() const { return mask_; }
  int Low() const { return low_; }

 private:
  DWORD mask_ = 0;
  int low_ = 0;
  DWORD max_ = 0;
  std::vector<BYTE> table_;
};

// Rows of 1, 2, 4 or 8-bit palette indices, most significant bits first,
// stored into the planes. A colour row becomes one B, G, R word a pixel in a
// row of its own, which the row kernels split into the planes: one store a
// pixel instead of one a plane. Made once a picture.
class PalettedRows {
 public:
  PalettedRows(int bits, const PaletteBytes& palette, const Planes& planes);
  void Store(const BYTE* row, std::size_t y);

 private:
  using Word = std::array<BYTE, 4>;  // B, G, R and an unused byte, as 32-bit bitmap pixels lie

  int bits_;
  Planes planes_;
  std::array<BYTE, 256> grey_{};
  std::array<Word, 256> words_{};
  std::vector<Word> pixels_;
};

// The palette indices of a row of 1, 2, 4 or 8-bit pixels, one byte each.
void UnpackIndices(int bits, const BYTE* row, std::size_t width, BYTE* indices);

// Row y of 2, 3 or 4-byte little-endian bit-field pixels; the overlay takes
// 255 minus the alpha level when the planes have one.
void StoreBitfieldRow(const BYTE* row, int bytesPerPixel, const std::array<FieldLevels, 4>& fields,
                      const Planes& planes, std::size_t y);

// Pixels [x, x + count) of row y set to one palette entry.
void FillRun(const PaletteBytes& palette, BYTE index, const Planes& planes, std::size_t x, std::size_t count,
             std::size_t y);

// Row y of red, green and blue planes as bitmap pixels: 24-bit B, G, R.
void LoadRgbRow24(const BYTE* red, const BYTE* green, const BYTE* blue, std::size_t width, BYTE* row);

// Row y of red, green and blue planes as 1, 2, 4 or 8-bit indices of the
// nearest palette entries, most significant bits first; the bytes after the
// pixels are left as they are.
void LoadIndexRow(const BYTE* red, const BYTE* green, const BYTE* blue, std::size_t width, int bits,
                  NearestColour& nearest, BYTE* row);

}  // namespace dib
