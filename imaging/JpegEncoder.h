#pragma once
// Encodes a picture as a baseline JFIF file with Huffman tables optimised
// for it: grey pictures as one component, colour ones as Y at full
// resolution and Cb, Cr subsampled 2 x 2.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "imaging/JpegCodecState.h"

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

class JpegEncoder {
 public:
  // factor: the quantisation factor in 1/256 units (256 keeps the Annex K tables).
  explicit JpegEncoder(int factor) : factor_(factor) {}

  // The complete file; empty for a picture without pixels or too large.
  std::vector<std::uint8_t> encode(const EncoderInput& input);
  const JpegCodecState& state() const { return state_; }

 private:
  void scaleTables();
  void defineComponents(const EncoderInput& input);
  void transform(const EncoderInput& input);
  void forEachBlock(const std::function<void(CImageJpegChannelDef&, const std::int16_t*)>& visit);
  void buildTables();
  void writeHeaders(std::vector<std::uint8_t>& out);
  void writeScan(std::vector<std::uint8_t>& out);

  int factor_;
  JpegCodecState state_;
};

}  // namespace jpeg
