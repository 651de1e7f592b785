#pragma once
// A cursor over one channel, positioned in full-resolution pixels. Steps inside
// a tile move a pointer; crossing a tile edge reloads the tile. Outside the
// channel the cursor holds no tile: reads give 0 and writes are ignored.

#include <vector>

#include "imaging/core/ImageChannel.h"

class CImageChannelScan : public CObject {
 public:
  explicit CImageChannelScan(CImageChannel* channel);

  bool MoveTo(LONG x, LONG y);
  bool NextX();
  bool PrevX() { return MoveTo(x_ - 1, y_); }
  bool NextY() { return MoveTo(x_, y_ + 1); }
  bool PrevY() { return MoveTo(x_, y_ - 1); }
  bool MoveX(LONG n) { return MoveTo(x_ + n, y_); }
  bool MoveY(LONG n) { return MoveTo(x_, y_ + n); }

  DWORD Get() const { return sample_ ? Load(sample_) : 0; }
  DWORD ReadNext() {
    const DWORD v = Get();
    NextX();
    return v;
  }
  // Stores a sample (the mean of the pixels written into it when subsampled);
  // returns the value stored, 0 without a loaded tile.
  DWORD Set(DWORD value);

  // Samples at an offset from the start of the current tile.
  DWORD GetAt(LONG offset) const;
  void SetAt(LONG offset, DWORD value);

  bool SelectTile(LONG tileIndex);
  bool IsValid() const { return tile_ >= 0; }
  void Invalidate();
  // Loads the tile under the current position; false (and no tile) outside.
  bool Refresh();

  LONG GetX() const { return x_; }
  LONG GetY() const { return y_; }
  CImageChannel* GetChannel() const { return channel_; }

 private:
  DWORD Load(const BYTE* p) const;
  void Store(BYTE* p, DWORD v) const;
  bool InTile(LONG sx, LONG sy) const {
    return tile_ >= 0 && sx >= col0_ && sx < col1_ && sy >= row0_ && sy < row1_;
  }
  void PointAt(LONG sx, LONG sy);
  DWORD Accumulate(DWORD value);

  CImageChannel* channel_;
  LONG width_, height_, sampleWidth_, sampleHeight_;
  int hLog_, vLog_, bytes_;
  LONG tileWidth_, tileHeight_, tilesAcross_, tileCount_;
  LONG x_ = 0, y_ = 0, sx_ = 0, sy_ = 0;
  LONG tile_ = -1;
  LONG col0_ = 0, row0_ = 0, col1_ = 0, row1_ = 0;
  BYTE* block_ = nullptr;
  BYTE* tileStart_ = nullptr;
  BYTE* sample_ = nullptr;
  // Only for a subsampled channel: the values written into each sample column.
  std::vector<DWORD> accumulation_;
  std::vector<BYTE> accumulated_;
};
