#include "imaging/codecs/DibScanSink.h"

#include <algorithm>

#include "imaging/core/ImageChannelScan.h"
#include "imaging/core/ImageScan.h"

namespace dib {

namespace {

// A bit-field level (one byte) in every byte of a sample, so that any
// sample size holds it.
constexpr DWORD Widened(BYTE level) { return level * 0x01010101u; }

// Copies the samples of pixel (0, 0) over every colour plane of a picture
// just created, tile by tile and row by row, so that a picture of one colour
// costs a few block writes instead of a call per pixel. Planes still 0 there
// are 0 everywhere already and are left unallocated.
void FillLikeFirstPixel(CImageBuffer& buffer) {
  for (int slot = 0; slot < CImageBuffer::kOverlaySlot; ++slot) {
    CImageChannel* channel = buffer.GetChannel(slot);
    if (!channel || channel->GetTileCount() == 0 || !channel->HasData()) continue;
    const auto bytes = static_cast<std::size_t>(channel->GetBytesPerSample());
    BYTE* block = nullptr;
    ULONGLONG offset = 0;
    channel->GetTile(0, block, offset, -1);
    std::array<BYTE, 4> sample{};
    std::copy_n(block + offset * bytes, bytes, sample.begin());
    if (sample == std::array<BYTE, 4>{}) continue;
    const LONG tileWidth = channel->GetTileWidth(), tileHeight = channel->GetTileHeight();
    for (LONG tile = 0; tile < channel->GetTileCount(); ++tile) {
      const LONG column0 = tile % channel->GetTilesAcross() * tileWidth;
      const LONG row0 = tile / channel->GetTilesAcross() * tileHeight;
      const LONG columns = std::min(tileWidth, channel->GetSampleWidth() - column0);
      const LONG rows = std::min(tileHeight, channel->GetSampleHeight() - row0);
      if (columns <= 0 || rows <= 0) continue;
      channel->GetTile(tile, block, offset, -1);
      for (LONG r = 0; r < rows; ++r) {
        BYTE* row = block + (offset + static_cast<ULONGLONG>(r) * static_cast<ULONGLONG>(tileWidth)) * bytes;
        if (bytes == 1) {
          std::fill_n(row, columns, sample[0]);
        } else {
          for (LONG c = 0; c < columns; ++c)
            std::copy_n(sample.begin(), bytes, row + static_cast<std::size_t>(c) * bytes);
        }
      }
    }
    channel->IncrementChangeCount();
  }
}

}  // namespace

ScanSink::ScanSink(const CDibHeader& header, CImageBuffer& buffer, CImageScan& scan)
    : buffer_(buffer),
      scan_(scan),
      grey_(header.greyPalette_),
      bits_(header.bitCount_),
      width_(static_cast<std::size_t>(header.width_)) {
  const std::size_t entries = std::min(header.palette_.size(), palette_.size());
  std::copy_n(header.palette_.begin(), entries, palette_.begin());
  if (header.compression_ == CDibHeader::rgb) indices_.resize(width_);
  if (header.compression_ == CDibHeader::bitfields) {
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i] = FieldLevels(header.masks_[i]);
    if (header.masks_[3]) overlay_ = buffer.CreateChannelScan(CImageBuffer::kOverlaySlot);
    levelPlanes_.width = width_;
    levelPlanes_.count = 3;
    for (std::size_t i = 0; i < 3; ++i) {
      levels_[i].resize(width_);
      levelPlanes_.colour[i] = levels_[i].data();
    }
    if (overlay_) {
      levels_[3].resize(width_);
      levelPlanes_.overlay = levels_[3].data();
    }
  }
}

ScanSink::~ScanSink() = default;

void ScanSink::Row(const BYTE* pixels, std::size_t y) {
  const auto row = static_cast<LONG>(y);
  scan_.MoveTo(0, row);
  if (!indices_.empty()) {
    UnpackIndices(bits_, pixels, width_, indices_.data());
    for (const BYTE index : indices_) {
      Write(index);
      scan_.NextX();
    }
    return;
  }
  StoreBitfieldRow(pixels, (bits_ + 7) / 8, fields_, levelPlanes_, 0);
  if (overlay_) overlay_->MoveTo(0, row);
  for (std::size_t x = 0; x < width_; ++x) {
    scan_.WriteRGB(Widened(levels_[0][x]), Widened(levels_[1][x]), Widened(levels_[2][x]));
    scan_.NextX();
    if (overlay_) {
      // The overlay plane holds transparency: an opaque pixel (full alpha) is 0.
      overlay_->Set(Widened(levels_[3][x]));
      overlay_->NextX();
    }
  }
}

void ScanSink::FillEntryZero() {
  scan_.MoveTo(0, 0);
  Write(0);
  FillLikeFirstPixel(buffer_);
}

void ScanSink::Run(std::size_t x, std::size_t count, BYTE first, BYTE second, std::size_t y) {
  MoveTo(x, y);
  for (std::size_t i = 0; i < count; ++i) {
    Write(i % 2 == 0 ? first : second);
    scan_.NextX();
  }
  scanX_ = x + count;
}

void ScanSink::Entries(std::size_t x, const BYTE* indices, std::size_t count, std::size_t y) {
  MoveTo(x, y);
  for (std::size_t i = 0; i < count; ++i) {
    Write(indices[i]);
    scan_.NextX();
  }
  scanX_ = x + count;
}

void ScanSink::MoveTo(std::size_t x, std::size_t y) {
  if (scanPlaced_ && scanX_ == x && scanY_ == y) return;
  scan_.MoveTo(static_cast<LONG>(x), static_cast<LONG>(y));
  scanPlaced_ = true;
  scanX_ = x;
  scanY_ = y;
}

void ScanSink::Write(BYTE index) {
  const auto& [red, green, blue] = palette_[index];
  if (grey_)
    scan_.WriteLuminance(static_cast<DWORD>(red) << 24);
  else
    scan_.WriteRGB(static_cast<DWORD>(red) << 24, static_cast<DWORD>(green) << 24,
                   static_cast<DWORD>(blue) << 24);
}

}  // namespace dib
