#include "imaging/core/ImageContrastProcessor.h"

#include <algorithm>
#include <memory>

#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/ImageScan.h"

QRN_IMPLEMENT_DYNCREATE(CImageContrastProcessor, CImageProcessor)

void CImageContrastProcessor::SetRegion(LONG left, LONG top, LONG right, LONG bottom) {
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

int CImageContrastProcessor::Process() {
  CImageBuffer* source = GetInputAs<CImageBuffer>(0);
  if (!source) source = GetOutputAs<CImageBuffer>(0);
  if (!source) return 2;
  const LONG width = source->GetWidth(), height = source->GetHeight();
  const bool whole = left_ == 0 && top_ == 0 && right_ == 0 && bottom_ == 0;
  const LONG left = whole ? 0 : std::clamp<LONG>(left_, 0, width),
             top = whole ? 0 : std::clamp<LONG>(top_, 0, height);
  const LONG right = whole ? width : std::clamp<LONG>(right_, left, width);
  const LONG bottom = whole ? height : std::clamp<LONG>(bottom_, top, height);

  if (flags_ & flagMeasure) {
    std::unique_ptr<CImageScan> scan = source->CreateScan();
    bool first = true;
    for (LONG y = top; scan && y < bottom; ++y) {
      scan->MoveTo(left, y);
      for (LONG x = left; x < right; ++x) {
        const DWORD v = scan->ReadLuminance();
        low_ = first ? v : std::min(low_, v);
        high_ = first ? v : std::max(high_, v);
        first = false;
      }
    }
  }
  if (flags_ & flagApply) {
    CImageBuffer* destination = GetOutputAs<CImageBuffer>(0);
    if (!destination) {
      destination = new CImageRgbBuffer;
      AddOutput(destination, true);
    }
    if (destination != source) destination->CopyFrom(*source);
    std::unique_ptr<CImageScan> scan = destination->CreateScan();
    if (!scan) return 0;
    scan->SetWindow(low_, high_);
    for (LONG y = 0; y < height; ++y) {
      scan->MoveTo(0, y);
      for (LONG x = 0; x < width; ++x) {
        DWORD l = 0, cb = 0, cr = 0;
        scan->GetDisplayCCIR(l, cb, cr);
        scan->WriteCCIR(l, cb, cr);
        scan->NextX();
      }
    }
  }
  return 0;
}
