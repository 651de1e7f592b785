#pragma once
// Where decoded bitmap pixels go in any buffer other than the codec's own
// kind: through the buffer's scan, a pixel at a time. Palette entries go in
// as their bytes at the top of each sample (as luminance when the palette
// is grey, so that grey levels are kept exactly), bit-field levels in every
// byte of the sample; an alpha field becomes transparency in the overlay.

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "imaging/codecs/DibHeader.h"
#include "imaging/codecs/DibPixelRows.h"
#include "imaging/core/ImageBuffer.h"

namespace dib {

class ScanSink {
 public:
  // The buffer is made for the picture and still holds what a fresh one does.
  ScanSink(const CDibHeader& header, CImageBuffer& buffer, CImageScan& scan);
  ~ScanSink();

  // An uncompressed row of the file, in its pixel format, as row y.
  void Row(const BYTE* pixels, std::size_t y);
  // Rows never read hold what a fresh buffer holds already.
  void Unread(std::size_t) {}
  void FillEntryZero();
  // Pixels [x, x + count) of row y: entries first and second in turn.
  void Run(std::size_t x, std::size_t count, BYTE first, BYTE second, std::size_t y);
  // Pixels [x, x + count) of row y: the entries indices[0, count).
  void Entries(std::size_t x, const BYTE* indices, std::size_t count, std::size_t y);

 private:
  void MoveTo(std::size_t x, std::size_t y);
  void Write(BYTE index);

  CImageBuffer& buffer_;
  CImageScan& scan_;
  std::unique_ptr<CImageChannelScan> overlay_;
  PaletteBytes palette_{};  // red, green, blue
  bool grey_ = false;
  int bits_ = 0;
  std::size_t width_ = 0;
  std::array<FieldLevels, 4> fields_;
  // One row of indices or of field levels, before it goes through the scan.
  std::vector<BYTE> indices_;
  std::array<std::vector<BYTE>, 4> levels_;
  Planes levelPlanes_;
  // Where the scan stands, so that runs move it only where they jump.
  std::size_t scanX_ = 0, scanY_ = 0;
  bool scanPlaced_ = false;
};

}  // namespace dib
