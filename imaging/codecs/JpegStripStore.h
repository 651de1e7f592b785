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
