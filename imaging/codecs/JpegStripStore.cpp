#include "imaging/codecs/JpegStripStore.h"

#include <algorithm>

#include "imaging/core/FastPaths.h"
#include "imaging/core/ImageCcirBuffer.h"
#include "imaging/core/ImageChannel.h"
#include "imaging/core/ImageLuminanceBuffer.h"

namespace jpeg {

namespace {
constexpr int kSlots[3] = {3, 4, 5};  // Y, Cb, Cr
}  // namespace

void widenRow(const std::uint8_t* in, BYTE* out, int width, int factor) {
  static const bool avx2 = widenRowAvx2Available();
  if (factor == 2 && avx2 && imaging::FastPathsEnabled())
    widenRowTwiceAvx2(in, out, width);
  else
    widenRowPlain(in, out, width, factor);
}

void widenRowPlain(const std::uint8_t* in, BYTE* out, int width, int factor) {
  if (factor == 1) {
    std::copy(in, in + width, out);
  } else if (factor == 2) {
    int x = 0;
    for (; x + 1 < width; x += 2) out[x] = out[x + 1] = in[x / 2];
    if (x < width) out[x] = in[x / 2];
  } else {
    for (int x = 0; x < width; ++x) out[x] = in[x / factor];
  }
}

JpegStripStore::JpegStripStore(const JpegDecoder& decoder) : decoder_(decoder) {}

JpegStripStore::~JpegStripStore() = default;

bool JpegStripStore::makeBuffer() {
  if (decoder_.colour())
    buffer_ = std::make_unique<CImageCcirBuffer>();
  else
    buffer_ = std::make_unique<CImageLuminanceBuffer>();
  count_ = decoder_.colour() ? 3 : 1;
  if (decoder_.width() <= 0 || decoder_.height() <= 0 || !buffer_->Create(decoder_.width(), decoder_.height(), 1))
    return false;
  for (int i = 0; i < count_; ++i) {
    CImageChannel* channel = buffer_->GetChannel(kSlots[i]);
    planes_[i] = channel && channel->IsWholeBytePlane() ? channel->PlaneForOverwrite() : nullptr;
    if (!planes_[i]) return false;
  }
  return true;
}

bool JpegStripStore::store(const std::array<DecodedPlane, 3>& strip, int top, int bottom) {
  if (!buffer_ && !makeBuffer()) return false;
  if (!planes_[0]) return false;
  const int width = decoder_.width();
  for (int y = top; y < bottom; ++y)
    for (int i = 0; i < count_; ++i) {
      const DecodedPlane& p = strip[i];
      const std::uint8_t* in = p.samples + static_cast<std::size_t>((y - top) / p.verticalSubsampling) * p.stride;
      widenRow(in, planes_[i] + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width,
               p.horizontalSubsampling);
    }
  return true;
}

std::unique_ptr<CImageBuffer> JpegStripStore::take() { return std::move(buffer_); }

}  // namespace jpeg
