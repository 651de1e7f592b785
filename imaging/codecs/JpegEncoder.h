#pragma once
// Encodes a picture as a baseline JFIF file with Huffman tables optimised
// for it: grey pictures as one component, colour ones as Y at full
// resolution and Cb, Cr subsampled 2 x 2.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "imaging/codecs/JpegCodecState.h"
#include "imaging/codecs/JpegEncodeKernels.h"
#include "imaging/codecs/JpegHuffmanEncodeTable.h"
#include "imaging/core/FreshMemory.h"

namespace jpeg {

// Full-resolution 8-bit planes; cb and cr are ignored for a grey picture.
// With rgb set, y, cb and cr hold red, green and blue, converted as
// JpegColourRows does, a row at a time.
struct EncoderInput {
  int width = 0;
  int height = 0;
  bool grey = false;
  const std::uint8_t* y = nullptr;
  const std::uint8_t* cb = nullptr;
  const std::uint8_t* cr = nullptr;
  std::size_t stride = 0;
  bool rgb = false;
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
  explicit JpegEncoder(int factor, const EncodeKernels& kernels = EncodeKernels::Sets().Selected())
      : factor_(factor), kernels_(kernels) {}

  // The complete file; empty for a picture without pixels or too large, or
  // when progress asked to stop (then cancelled() is true).
  std::vector<std::uint8_t> encode(const EncoderInput& input, EncodeProgress progress = {});
  bool cancelled() const { return cancelled_; }
  const JpegCodecState& state() const { return state_; }

 private:
  void scaleTables();
  void defineComponents(const EncoderInput& input);
  // Samples, coefficients and symbol counts, an MCU row at a time.
  bool transform(const EncoderInput& input);
  void fillStrip(const EncoderInput& input, int mcuRow);
  // Visits the blocks of one MCU row in MCU order (DC differences depend on it).
  template <typename Visit>
  void forEachBlockOfRow(int row, Visit&& visit);
  bool buildTables();
  void writeHeaders(std::vector<std::uint8_t>& out);
  bool writeScan(std::vector<std::uint8_t>& out);
  bool proceed(int percent);

  // One component's coefficients, block rows first, 64 per block in
  // zig-zag order, and the mask of each block's non-zero ones.
  struct CodedPlane {
    imaging::FreshVector<std::int16_t> zigzag;
    imaging::FreshVector<std::uint64_t> nonZero;
  };

  int factor_;
  const EncodeKernels& kernels_;
  std::array<CodedPlane, 3> coded_;
  std::array<SymbolCounts, 2> dcCounts_{}, acCounts_{};  // per table
  JpegColourRows colours_;
  // Full-resolution Cb and Cr of two picture rows, padded to the MCUs' width.
  imaging::FreshVector<std::uint8_t> chromaRows_;
  EncodeProgress progress_;
  bool cancelled_ = false;
  JpegCodecState state_;
};

}  // namespace jpeg
