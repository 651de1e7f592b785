#pragma once
// One sample plane of an image buffer, stored in tiles that are grouped into
// blocks and allocated on first use. Samples are 1, 2 or 4 bytes holding the
// top bits of a 32-bit full-scale value (little-endian inside a tile).

#include <cstdint>
#include <vector>

#include "imaging/core/FreshMemory.h"
#include "imaging/core/Object.h"
#include "platform/Types.h"

class CImageChannel : public CObject {
  QRN_DECLARE_DYNAMIC(CImageChannel)

 public:
  CImageChannel() = default;

  // False (channel unchanged) for a size of 0 or less, a sample size other
  // than 1, 2 or 4, a factor of 0 or less, or a negative tile size. A memory
  // budget of 2048 bytes or less means 1/128 of physical memory.
  bool Init(LONG width, LONG height, int sampleSize, LONG hFactor, LONG vFactor, LONG tileWidth,
            LONG tileHeight, ULONGLONG memoryBudget);

  // Finds the block of a tile and the tile's first sample in it; when
  // currentTileIndex lies in the same block, block is left as it is.
  void GetTile(LONG tileIndex, BYTE*& block, ULONGLONG& sampleOffset, LONG currentTileIndex);

  // The samples of a plane of one tile, for a caller that writes every one
  // of them: a block allocated now is left unfilled. None for a tiled plane.
  BYTE* PlaneForOverwrite();
  // One unsubsampled tile of 1-byte samples, as the codecs' own buffers
  // have: its samples are a plain row-major plane.
  bool IsWholeBytePlane() const {
    return bytesPerSample_ == 1 && tileCount_ == 1 && hLog_ == 0 && vLog_ == 0 && tileWidth_ == width_;
  }

  bool HasData() const;
  void FreeBlock(LONG tileIndex);
  void FreeAll();
  void IncrementChangeCount() { ++changeCount_; }
  ULONGLONG GetChangeCount() const { return changeCount_; }

  void Serialize(CArchive& ar) override;
  // Loads a record that must describe a plane of the given size (badIndex otherwise).
  void Load(CArchive& ar, LONG expectedWidth, LONG expectedHeight);

  LONG GetWidth() const { return width_; }
  LONG GetHeight() const { return height_; }
  int GetBytesPerSample() const { return bytesPerSample_; }
  LONG GetHFactor() const { return hFactor_; }
  LONG GetVFactor() const { return vFactor_; }
  int GetHLog() const { return hLog_; }
  int GetVLog() const { return vLog_; }
  LONG GetTileWidth() const { return tileWidth_; }
  LONG GetTileHeight() const { return tileHeight_; }
  LONG GetTilesAcross() const { return tilesAcross_; }
  LONG GetTilesDown() const { return tilesDown_; }
  LONG GetTileCount() const { return tileCount_; }
  ULONGLONG GetTileBytes() const { return tileBytes_; }
  LONG GetTilesPerBlock() const { return tilesPerBlock_; }
  // The plane's size in channel samples.
  LONG GetSampleWidth() const { return (width_ + hFactor_ - 1) >> hLog_; }
  LONG GetSampleHeight() const { return (height_ + vFactor_ - 1) >> vLog_; }

  // The largest power of two not above the requested factor, with its log.
  static LONG PowerOfTwoFactor(LONG requested, int& log);

 private:
  ULONGLONG BlockBytes(std::size_t blockIndex) const;

  LONG width_ = 0;
  LONG height_ = 0;
  LONG hFactor_ = 1;
  LONG vFactor_ = 1;
  int hLog_ = 0;
  int vLog_ = 0;
  LONG tileWidth_ = 0;
  LONG tileHeight_ = 0;
  LONG tileCount_ = 0;
  LONG tilesAcross_ = 0;
  LONG tilesDown_ = 0;
  ULONGLONG tileBytes_ = 0;
  int bytesPerSample_ = 1;
  LONG tilesPerBlock_ = 1;
  ULONGLONG blockBytes_ = 0;
  std::vector<imaging::FreshVector<BYTE>> blocks_;  // an empty entry is a block never used
  ULONGLONG changeCount_ = 0;
};
