#pragma once
// One component of a JPEG frame while it is being coded: its sampling, its
// tables and predictor, and its plane of 8 x 8 blocks. The plane holds
// quantised coefficients (progressive frames, and the encoder) and 8-bit
// samples, both laid out block by block so that an MCU touches only its own
// blocks.

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/codecs/JpegDct.h"
#include "imaging/core/FreshMemory.h"

class CImageJpegChannelDef {
 public:
  int horizontalFactor = 1;
  int verticalFactor = 1;
  int horizontalSubsampling = 1;  // largest factor / own factor
  int verticalSubsampling = 1;
  int quantTable = 0;
  int dcTable = 0;
  int acTable = 0;
  int dcPredictor = 0;
  // Per spectral position, the Al of the last progressive scan that coded it
  // (-1: none yet); a refinement must continue from there.
  std::array<std::int8_t, 64> approximation = [] {
    std::array<std::int8_t, 64> none;
    none.fill(-1);
    return none;
  }();

  int blocksAcross = 0;  // of the padded plane
  int blocksDown = 0;
  imaging::FreshVector<std::int16_t>
      coefficients;  // 64 per block (natural order; zigzag while decoding), block rows first
  imaging::FreshVector<std::uint8_t> samples;
  // Rows of blocks that `samples` holds when it is one MCU row of a strip
  // decode (0: the whole plane).
  int stripBlockRows = 0;  // blocksAcross * 8 wide, blocksDown * 8 high
  jpeg::DctMultipliers multipliers{};

  bool hasPlane() const { return blocksAcross > 0; }
  std::size_t sampleStride() const { return static_cast<std::size_t>(blocksAcross) * 8; }
  std::int16_t* block(int bx, int by) {
    return coefficients.data() + (static_cast<std::size_t>(by) * blocksAcross + bx) * 64;
  }
  std::uint8_t* blockSamples(int bx, int by) {
    const int row = stripBlockRows ? by % stripBlockRows : by;
    return samples.data() + static_cast<std::size_t>(row) * 8 * sampleStride() +
           static_cast<std::size_t>(bx) * 8;
  }
};
