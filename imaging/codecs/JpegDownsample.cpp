// 2 x 2 downsampling of a pair of rows: each output the rounded mean of four samples.
#include "imaging/codecs/JpegEncodeKernels.h"

namespace jpeg {

void downsample2x2(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t count,
                   std::uint8_t* out) {
  for (std::size_t x = 0; x < count; ++x)
    out[x] =
        static_cast<std::uint8_t>((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) / 4);
}

}  // namespace jpeg
