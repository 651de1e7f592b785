#pragma once
// The red, green and blue sample memory of a buffer of the library's own
// kinds when each is one whole plane of one byte a sample (a grey buffer
// gives its luminance plane three times); none otherwise, and none while the
// fast paths are off, so callers fall back to the buffer's scan.

#include <array>

#include "platform/Types.h"

class CImageBuffer;

namespace imaging {

std::array<const BYTE*, 3> RgbBytePlanes(const CImageBuffer& buffer);

}  // namespace imaging
