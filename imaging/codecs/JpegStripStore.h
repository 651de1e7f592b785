#pragma once
// Stores the MCU rows of a strip decode straight into the channel memory of
// a buffer of the codec's own kind (YCbCr for a colour frame, grey
// otherwise), made at the first row once the frame's size is known. Nothing
// is handed out before the caller takes the buffer.

#include <array>
#include <memory>

#include "imaging/codecs/JpegDecoder.h"
#include "platform/Types.h"

class CImageBuffer;

namespace jpeg {

// One row of a plane widened to `width` pixels, each sample repeated over
// the `factor` pixels it covers: on AVX2 for a factor of 2 where the
// processor has it and the fast paths are on, else the plain loop of
// widenRowPlain; the same bytes.
void widenRow(const std::uint8_t* in, BYTE* out, int width, int factor);
void widenRowPlain(const std::uint8_t* in, BYTE* out, int width, int factor);
// True when this processor runs widenRowTwiceAvx2 (a factor of 2).
bool widenRowAvx2Available();
void widenRowTwiceAvx2(const std::uint8_t* in, BYTE* out, int width);

class JpegStripStore {
 public:
  explicit JpegStripStore(const JpegDecoder& decoder);
  ~JpegStripStore();

  // The strip sink: false when the buffer cannot be made.
  bool store(const std::array<DecodedPlane, 3>& strip, int top, int bottom);
  std::unique_ptr<CImageBuffer> take();

 private:
  bool makeBuffer();

  const JpegDecoder& decoder_;
  std::unique_ptr<CImageBuffer> buffer_;
  std::array<BYTE*, 3> planes_{};
  int count_ = 0;
};

}  // namespace jpeg
