#include "imaging/codecs/tests/support/FastPathTestSupport.h"

#include "imaging/core/FastPaths.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageChannelScan.h"

namespace fastpathtest {

PerSamplePaths::PerSamplePaths() { imaging::SetFastPathsEnabled(false); }
PerSamplePaths::~PerSamplePaths() { imaging::SetFastPathsEnabled(true); }

std::vector<std::uint8_t> samplesOf(const CImageBuffer& buffer) {
  std::vector<std::uint8_t> out;
  for (int slot = 0; slot < CImageBuffer::kSlotCount; ++slot) {
    auto scan = buffer.CreateChannelScan(slot);
    if (!scan) continue;
    out.push_back(static_cast<std::uint8_t>(slot));
    for (LONG y = 0; y < buffer.GetHeight(); ++y) {
      scan->MoveTo(0, y);
      for (LONG x = 0; x < buffer.GetWidth(); ++x)
        out.push_back(static_cast<std::uint8_t>(scan->ReadNext() >> 24));
    }
  }
  return out;
}

}  // namespace fastpathtest
