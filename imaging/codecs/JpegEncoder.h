#pragma once
// Encodes a picture as a baseline JFIF file with Huffman tables optimised
// for it: grey pictures as one component, colour ones as Y at full
// resolution and Cb, Cr subsampled 2 x 2.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "imaging/codecs/JpegCodecState.h"

namespace jpeg {

// Full-resolution 8-bit planes; cb and cr are ignored for a grey picture.
struct EncoderInput {
  int width = 0;
  int height = 0;
  bool grey = false;
  const std::uint8_t* y = nullptr;
  const std::uint8_t* cb = nullptr;
  const std::uint8_t* cr = nullptr;
  std::size_t stride = 0;
};

// Told the percentage of the whole encode done; returns false to stop. The
// caller's gathering of the planes takes percentages below kPlanesPercent,
// the transform and the counting pass run up to kCountedPercent, writing the
// entropy data the rest.
using EncodeProgress = std::function<bool(int percent)>;
constexpr int kPlanesPercent = 20, kTransformedPercent = 70, kCountedPercent = 85;

class JpegEncoder {
 public:
  // factor: the quantisation factor in 1/256 units (256 keeps the Annex K tables).
  explicit JpegEncoder(int factor) : factor_(factor) {}

  // The complete file; empty for a picture without pixels or too large, or
  // when progress asked to stop (then cancelled() is true).
  std::vector<std::uint8_t> encode(const EncoderInput& input, EncodeProgress progress = {});
  bool cancelled() const { return cancelled_; }
  const JpegCodecState& state() const { return state_; }

 private:
  void scaleTables();
  void defineComponents(const EncoderInput& input);
  bool transform(const EncoderInput& input);
  // Visits the blocks in MCU order, telling progress from low to high after
  // each MCU row; false when stopped.
  template <typename Visit>
  bool forEachBlock(Visit&& visit, int low, int high);
  bool buildTables();
  void writeHeaders(std::vector<std::uint8_t>& out);
  bool writeScan(std::vector<std::uint8_t>& out);
  bool proceed(int percent);

  int factor_;
  EncodeProgress progress_;
  bool cancelled_ = false;
  JpegCodecState state_;
};

}  // namespace jpeg
