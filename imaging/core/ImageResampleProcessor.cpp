#include "imaging/core/ImageResampleProcessor.h"

#include <algorithm>
#include <memory>

#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageScan.h"

QRN_IMPLEMENT_DYNCREATE(CImageResampleProcessor, CImageProcessor)

namespace {

void Resample(CImageBuffer& source, CImageBuffer& destination, CImageProcessor& progress) {
  const long long sw = source.GetWidth(), sh = source.GetHeight();
  const long long dw = destination.GetWidth(), dh = destination.GetHeight();
  std::unique_ptr<CImageScan> in = source.CreateScan(), out = destination.CreateScan();
  if (!in || !out || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const bool grey = source.IsGrey() || destination.IsGrey();
  for (long long r = 0; r < dh && !progress.IsCancelled(); ++r) {
    progress.SetStatus(u"Resampling", static_cast<int>(r * 100 / dh));
    const long long r0 = r * sh / dh, r1 = std::max(r0 + 1, std::min(sh, (r + 1) * sh / dh));
    out->MoveTo(0, static_cast<LONG>(r));
    long long lastColumn = -1;
    DWORD mean[3] = {};
    for (long long c = 0; c < dw; ++c) {
      const long long c0 = std::min(c * sw / dw, sw - 1);
      if (c0 != lastColumn) {
        const long long c1 = std::max(c0 + 1, std::min(sw, (c + 1) * sw / dw));
        unsigned long long sums[3] = {};
        for (long long y = r0; y < r1; ++y) {
          in->MoveTo(static_cast<LONG>(c0), static_cast<LONG>(y));
          for (long long x = c0; x < c1; ++x) {
            DWORD v[3] = {};
            if (grey)
              v[0] = in->ReadLuminance();
            else
              in->ReadRGB(v[0], v[1], v[2]);
            for (int k = 0; k < 3; ++k) sums[k] += v[k];
          }
        }
        const unsigned long long n = static_cast<unsigned long long>((r1 - r0) * (c1 - c0));
        for (int k = 0; k < 3; ++k)
          mean[k] = static_cast<DWORD>(std::min<unsigned long long>(sums[k] / n, 0xFFFFFFFF));
        lastColumn = c0;
      }
      if (grey)
        out->WriteLuminance(mean[0]);
      else
        out->WriteRGB(mean[0], mean[1], mean[2]);
      out->NextX();
    }
  }
}

}  // namespace

int CImageResampleProcessor::Process() {
  for (int n = 0; n < GetInputCount() && n < GetOutputCount(); ++n) {
    auto* source = dynamic_cast<CImageBuffer*>(GetInput(n));
    auto* destination = dynamic_cast<CImageBuffer*>(GetOutput(n));
    if (source && destination) Resample(*source, *destination, *this);
  }
  return 0;
}
