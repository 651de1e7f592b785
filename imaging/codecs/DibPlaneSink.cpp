#include "imaging/codecs/DibPlaneSink.h"

#include <algorithm>
#include <span>

#include "imaging/core/FastPaths.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"

namespace dib {

namespace {

bool IsWholePlane(const CImageChannel* c) { return c && c->IsWholeBytePlane(); }

}  // namespace

bool OwnPlanes(CImageBuffer& buffer, const CDibHeader& header, Planes& planes) {
  if (!imaging::FastPathsEnabled()) return false;
  const bool grey = header.greyPalette_;
  const CRuntimeClass* own = grey ? RUNTIME_CLASS(CImageLuminanceBuffer) : RUNTIME_CLASS(CImageRgbBuffer);
  if (buffer.GetRuntimeClass() != own) return false;
  static constexpr int kGrey[] = {3}, kRgb[] = {6, 7, 8};
  const std::span<const int> slots = grey ? std::span<const int>(kGrey) : std::span<const int>(kRgb);
  const bool withOverlay = header.compression_ == CDibHeader::bitfields && header.masks_[3] != 0;
  CImageChannel* overlay = withOverlay ? buffer.GetChannel(CImageBuffer::kOverlaySlot) : nullptr;
  // Checked before any plane is taken, so that a refusal leaves the buffer as it was.
  if (!std::all_of(slots.begin(), slots.end(),
                   [&](int slot) { return IsWholePlane(buffer.GetChannel(slot)); }) ||
      (overlay && !IsWholePlane(overlay)))
    return false;
  planes = {};
  planes.width = static_cast<std::size_t>(buffer.GetWidth());
  for (int slot : slots)
    planes.colour[static_cast<std::size_t>(planes.count++)] = buffer.GetChannel(slot)->PlaneForOverwrite();
  if (overlay) planes.overlay = overlay->PlaneForOverwrite();
  return true;
}

PlaneSink::PlaneSink(const CDibHeader& header, const Planes& planes)
    : planes_(planes), height_(static_cast<std::size_t>(header.height_)) {
  // A grey picture's one plane takes the red byte, which equals the others.
  const std::size_t entries = std::min(header.palette_.size(), palette_.size());
  for (std::size_t i = 0; i < entries; ++i) {
    const auto& [red, green, blue] = header.palette_[i];
    palette_[i] = {red, planes.count == 1 ? BYTE{0} : green, planes.count == 1 ? BYTE{0} : blue};
  }
  if (header.compression_ == CDibHeader::rgb) paletted_.emplace(header.bitCount_, palette_, planes_);
  if (header.compression_ == CDibHeader::bitfields) {
    bytesPerPixel_ = (header.bitCount_ + 7) / 8;
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i] = FieldLevels(header.masks_[i]);
  }
}

void PlaneSink::Unread(std::size_t y) {
  for (int p = 0; p < planes_.count; ++p) std::fill_n(planes_.at(p, 0, y), planes_.width, BYTE{0});
  if (planes_.overlay) std::fill_n(planes_.overlay + y * planes_.width, planes_.width, BYTE{0});
}

void PlaneSink::FillEntryZero() {
  for (std::size_t y = 0; y < height_; ++y) FillRun(palette_, 0, planes_, 0, planes_.width, y);
}

}  // namespace dib
