#pragma once
// Decodes a JPEG file held in memory: sequential and progressive Huffman
// frames of 8-bit samples with one or three components. Each component ends
// as a plane of 8-bit samples at its own subsampling.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "imaging/codecs/JpegBitReader.h"
#include "imaging/codecs/JpegCodecState.h"
#include "imaging/codecs/JpegDecodeKernels.h"
#include "imaging/codecs/JpegSegmentList.h"

namespace jpeg {

enum class DecodeStatus {
  Ok,
  NotJpeg,      // no start-of-image marker
  Invalid,      // a segment or the entropy data is inconsistent, or the frame kind is not supported
  Truncated,    // the data ended before the picture was complete
  BadCode,      // the entropy data holds a bit sequence that is no Huffman code
  Cancelled,    // the progress callback asked to stop
  TooLarge,     // the frame header declares more than the largest picture taken
  NeedsPlanes,  // a strip decode met a file it does not handle (or its sink refused); decode without a sink
};

// Told the percentage done (0 to kDecodedPercent while decoding); returns
// false to stop the decode.
using DecodeProgress = std::function<bool(int percent)>;
constexpr int kDecodedPercent = 80;

struct DecodedPlane {
  const std::uint8_t* samples = nullptr;
  std::size_t stride = 0;
  int horizontalSubsampling = 1;
  int verticalSubsampling = 1;
};

// Told, in a strip decode, each MCU row once it is decoded: the samples of
// every frame component for picture rows [top, bottom) (a component's row
// for picture row y is (y - top) / verticalSubsampling). Returns false to
// give up the strip decode.
using StripSink = std::function<bool(const std::array<DecodedPlane, 3>& strip, int top, int bottom)>;

class JpegDecoder {
 public:
  // With requireStartOfImage false the data may begin at any segment.
  // Progress is told once per MCU row, as the share of the data consumed, so
  // it rises over every scan of a progressive file.
  DecodeStatus decode(std::span<const std::uint8_t> data, bool requireStartOfImage = true,
                      DecodeProgress progress = {});
  // A strip decode keeps one MCU row of samples instead of whole planes and
  // hands each row to `sink`. It takes only sequential frames coded in one
  // scan, MCUs in order (those a restart skips stay grey); any other file (or
  // any failure) answers NeedsPlanes, and a decode without a sink then gives
  // the result.
  DecodeStatus decodeStrips(std::span<const std::uint8_t> data, bool requireStartOfImage,
                            DecodeProgress progress, StripSink sink);
  const std::string& error() const { return state_.error(); }
  // A frame header declaring more fails the decode with TooLarge before any
  // plane is made; 0 for no limit beyond the library's.
  void setLargestPicture(int width, int height) {
    state_.largestWidth = width;
    state_.largestHeight = height;
  }

  const JpegCodecState& state() const { return state_; }
  int width() const { return state_.width; }
  int height() const { return state_.height; }
  bool colour() const { return state_.colour; }
  // Y (and Cb, Cr for a colour frame) after a successful decode.
  const std::array<DecodedPlane, 3>& planes() const { return planes_; }
  // The kernels it decodes with, for whoever stores its planes.
  const DecodeKernels& kernels() const { return *kernels_; }

 private:
  enum class Run { Done, Overrun, BadCode, Corrupt, Cancelled };
  template <int Kind>
  Run decodeMcus(JpegBitReader& reader);
  template <int Kind>
  Run decodeBlock(JpegBitReader& reader, CImageJpegChannelDef& c, int bx, int by);
  // The block decoders decodeBlock chooses from.
  class BlockReader;
  Run decodeDcDifference(JpegBitReader& reader, CImageJpegChannelDef& c);
  Run decodeSequentialBlock(JpegBitReader& reader, CImageJpegChannelDef& c, int bx, int by);
  Run decodeDcFirst(JpegBitReader& reader, CImageJpegChannelDef& c, int bx, int by);
  Run refineDc(JpegBitReader& reader, CImageJpegChannelDef& c, int bx, int by);
  Run decodeAcFirst(JpegBitReader& reader, CImageJpegChannelDef& c, int bx, int by);
  Run refineAc(JpegBitReader& reader, CImageJpegChannelDef& c, int bx, int by);
  int scanKind() const;
  void prepareMultipliers();
  DecodeStatus endOfData();
  DecodeStatus finish();
  DecodeStatus invalid(const char* message);
  bool proceed(std::size_t consumed);
  DecodeStatus run(std::span<const std::uint8_t> data, bool requireStartOfImage, DecodeProgress progress);
  bool emitStrip(int mcuRow);
  // A strip decode past the MCUs [from, counter) that a restart skipped.
  bool skipStrips(int from);
  bool scanCoversFrame() const;

  JpegCodecState state_;
  JpegSegmentList segments_;
  std::array<bool, 256> complete_{};  // components whose sequential scan was completed
  std::array<DecodedPlane, 3> planes_{};
  DecodeProgress progress_;
  StripSink sink_;
  std::size_t dataSize_ = 0;
  const DecodeKernels* kernels_ = &DecodeKernels::Sets().Selected();
};

}  // namespace jpeg
