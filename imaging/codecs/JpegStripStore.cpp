#include "imaging/codecs/JpegStripStore.h"

#include <utility>

#include "imaging/core/ImageCcirBuffer.h"
#include "imaging/core/ImageChannel.h"
#include "imaging/core/ImageLuminanceBuffer.h"

namespace jpeg {

namespace {
constexpr int kSlots[3] = {3, 4, 5};  // Y, Cb, Cr
}  // namespace

JpegStripStore::JpegStripStore(const JpegDecoder& decoder) : decoder_(decoder) {}

JpegStripStore::~JpegStripStore() = default;

bool JpegStripStore::makeBuffer() {
  if (decoder_.colour())
    buffer_ = std::make_unique<CImageCcirBuffer>();
  else
    buffer_ = std::make_unique<CImageLuminanceBuffer>();
  count_ = decoder_.colour() ? 3 : 1;
  if (decoder_.width() <= 0 || decoder_.height() <= 0 ||
      !buffer_->Create(decoder_.width(), decoder_.height(), 1))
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
      const std::uint8_t* in =
          p.samples + static_cast<std::size_t>((y - top) / p.verticalSubsampling) * p.stride;
      decoder_.kernels().widenRow(in,
                                  planes_[i] + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                                  width, p.horizontalSubsampling);
    }
  return true;
}

std::unique_ptr<CImageBuffer> JpegStripStore::take() { return std::move(buffer_); }

}  // namespace jpeg
