#include "imaging/core/ImageChannelScan.h"

CImageChannelScan::CImageChannelScan(CImageChannel* channel)
    : channel_(channel),
      width_(channel->GetWidth()),
      height_(channel->GetHeight()),
      sampleWidth_(channel->GetSampleWidth()),
      sampleHeight_(channel->GetSampleHeight()),
      hLog_(channel->GetHLog()),
      vLog_(channel->GetVLog()),
      bytes_(channel->GetBytesPerSample()),
      tileWidth_(channel->GetTileWidth()),
      tileHeight_(channel->GetTileHeight()),
      tilesAcross_(channel->GetTilesAcross()),
      tileCount_(channel->GetTileCount()) {
  if (hLog_ + vLog_ > 0) {
    const auto columns = static_cast<std::size_t>(tilesAcross_) * static_cast<std::size_t>(tileWidth_);
    accumulation_.assign(columns << (hLog_ + vLog_), 0);
    accumulated_.assign(columns, 0);
  }
  MoveTo(0, 0);
}

DWORD CImageChannelScan::Load(const BYTE* p) const {
  switch (bytes_) {
    case 1:
      return static_cast<DWORD>(p[0]) << 24;
    case 2:
      return (static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8) << 16;
    default:
      return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
             static_cast<DWORD>(p[3]) << 24;
  }
}

void CImageChannelScan::Store(BYTE* p, DWORD v) const {
  switch (bytes_) {
    case 1:
      p[0] = static_cast<BYTE>(v >> 24);
      break;
    case 2:
      p[0] = static_cast<BYTE>(v >> 16);
      p[1] = static_cast<BYTE>(v >> 24);
      break;
    default:
      for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
  }
}

void CImageChannelScan::PointAt(LONG sx, LONG sy) {
  sx_ = sx;
  sy_ = sy;
  const auto index = static_cast<std::size_t>(sy - row0_) * static_cast<std::size_t>(tileWidth_) +
                     static_cast<std::size_t>(sx - col0_);
  sample_ = tileStart_ + index * static_cast<std::size_t>(bytes_);
}

void CImageChannelScan::Invalidate() {
  tile_ = -1;
  sample_ = nullptr;
  tileStart_ = nullptr;
}

bool CImageChannelScan::Refresh() {
  if (x_ < 0 || y_ < 0 || x_ >= width_ || y_ >= height_) {
    Invalidate();
    return false;
  }
  const LONG sx = x_ >> hLog_;
  const LONG sy = y_ >> vLog_;
  if (!InTile(sx, sy)) {
    const LONG column = sx / tileWidth_;
    const LONG row = sy / tileHeight_;
    const LONG index = row * tilesAcross_ + column;
    ULONGLONG offset = 0;
    channel_->GetTile(index, block_, offset, tile_);
    tile_ = index;
    tileStart_ = block_ + offset * static_cast<ULONGLONG>(bytes_);
    col0_ = column * tileWidth_;
    row0_ = row * tileHeight_;
    col1_ = std::min(col0_ + tileWidth_, sampleWidth_);
    row1_ = std::min(row0_ + tileHeight_, sampleHeight_);
  }
  PointAt(sx, sy);
  return true;
}

bool CImageChannelScan::MoveTo(LONG x, LONG y) {
  x_ = x;
  y_ = y;
  return Refresh();
}

bool CImageChannelScan::NextX() {
  ++x_;
  if (tile_ >= 0 && x_ < width_) {
    const LONG sx = x_ >> hLog_;
    if (sx == sx_) return true;
    if (sx < col1_) {
      sx_ = sx;
      sample_ += bytes_;
      return true;
    }
  }
  return Refresh();
}

DWORD CImageChannelScan::Accumulate(DWORD value) {
  const int shift = hLog_ + vLog_;
  const std::size_t perColumn = std::size_t{1} << shift;
  const auto column = static_cast<std::size_t>(sx_);
  const LONG hMask = (1 << hLog_) - 1;
  const LONG vMask = (1 << vLog_) - 1;
  BYTE& count = accumulated_[column];
  // A new sample starts at the top-left pixel it covers; a stray order of
  // writes never overruns the column's entries.
  if (((x_ & hMask) == 0 && (y_ & vMask) == 0) || count >= perColumn) count = 0;
  DWORD* entries = &accumulation_[column * perColumn];
  entries[count++] = value;
  ULONGLONG sum = 0;
  for (BYTE i = 0; i < count; ++i) sum += entries[i] >> shift;
  return static_cast<DWORD>((sum / count) << shift);
}

DWORD CImageChannelScan::Set(DWORD value) {
  if (!sample_) return 0;
  if (hLog_ + vLog_ > 0) value = Accumulate(value);
  Store(sample_, value);
  channel_->IncrementChangeCount();
  return value;
}

DWORD CImageChannelScan::GetAt(LONG offset) const {
  if (!tileStart_ || offset < 0 || static_cast<ULONGLONG>(offset) * bytes_ >= channel_->GetTileBytes())
    return 0;
  return Load(tileStart_ + static_cast<std::size_t>(offset) * static_cast<std::size_t>(bytes_));
}

void CImageChannelScan::SetAt(LONG offset, DWORD value) {
  if (!tileStart_ || offset < 0 || static_cast<ULONGLONG>(offset) * bytes_ >= channel_->GetTileBytes())
    return;
  Store(tileStart_ + static_cast<std::size_t>(offset) * static_cast<std::size_t>(bytes_), value);
  channel_->IncrementChangeCount();
}

bool CImageChannelScan::SelectTile(LONG tileIndex) {
  if (tileIndex < 0 || tileIndex >= tileCount_) return false;
  const LONG column = tileIndex % tilesAcross_;
  const LONG row = tileIndex / tilesAcross_;
  return MoveTo((column * tileWidth_) << hLog_, (row * tileHeight_) << vLog_);
}
