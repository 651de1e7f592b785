#pragma once
// Where decoded bitmap pixels go in a buffer of the codec's own kind (grey
// or colour, one byte a sample, untiled): straight into its byte planes,
// whole rows and runs at a time. The planes are taken unfilled, so every
// sample is written: rows never read are cleared, run-length pictures are
// filled with palette entry 0 first.

#include <array>
#include <cstddef>
#include <optional>

#include "imaging/codecs/DibHeader.h"
#include "imaging/codecs/DibPixelRows.h"

class CImageBuffer;

namespace dib {

// The planes of buffer for a picture of that header, when the buffer is of
// the codec's own kind and fast paths are on; false, and the buffer left as
// it was, otherwise.
bool OwnPlanes(CImageBuffer& buffer, const CDibHeader& header, Planes& planes);

class PlaneSink {
 public:
  PlaneSink(const CDibHeader& header, const Planes& planes);

  // An uncompressed row of the file, in its pixel format, as row y.
  void Row(const BYTE* pixels, std::size_t y) {
    if (paletted_)
      paletted_->Store(pixels, y);
    else
      StoreBitfieldRow(pixels, bytesPerPixel_, fields_, planes_, y);
  }
  // Row y as a fresh picture holds it.
  void Unread(std::size_t y);
  void FillEntryZero();
  // Pixels [x, x + count) of row y: entries first and second in turn.
  void Run(std::size_t x, std::size_t count, BYTE first, BYTE second, std::size_t y) {
    if (first == second) return FillRun(palette_, first, planes_, x, count, y);
    for (std::size_t i = 0; i < count; ++i) Put(x + i, i % 2 == 0 ? first : second, y);
  }
  // Pixels [x, x + count) of row y: the entries indices[0, count).
  void Entries(std::size_t x, const BYTE* indices, std::size_t count, std::size_t y) {
    for (std::size_t i = 0; i < count; ++i) Put(x + i, indices[i], y);
  }

 private:
  void Put(std::size_t x, BYTE index, std::size_t y) {
    for (int c = 0; c < planes_.count; ++c) *planes_.at(c, x, y) = palette_[index][c];
  }

  Planes planes_;
  PaletteBytes palette_{};
  std::optional<PalettedRows> paletted_;
  int bytesPerPixel_ = 0;
  std::array<FieldLevels, 4> fields_;
  std::size_t height_ = 0;
};

}  // namespace dib
