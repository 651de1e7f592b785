#pragma once
// Decodes a JPEG file held in memory: sequential and progressive Huffman
// frames of 8-bit samples with one or three components. Each component ends
// as a plane of 8-bit samples at its own subsampling.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "imaging/JpegBitReader.h"
#include "imaging/JpegCodecState.h"
#include "imaging/JpegSegmentList.h"

namespace jpeg {

enum class DecodeStatus {
  Ok,
  NotJpeg,     // no start-of-image marker
  Invalid,     // a segment or the entropy data is inconsistent, or the frame kind is not supported
  Truncated,   // the data ended before the picture was complete
  BadCode,     // the entropy data holds a bit sequence that is no Huffman code
};

struct DecodedPlane {
  const std::uint8_t* samples = nullptr;
  std::size_t stride = 0;
  int horizontalSubsampling = 1;
  int verticalSubsampling = 1;
};

class JpegDecoder {
 public:
  // With requireStartOfImage false the data may begin at any segment.
  DecodeStatus decode(std::span<const std::uint8_t> data, bool requireStartOfImage = true);
  const std::string& error() const { return state_.error(); }

  const JpegCodecState& state() const { return state_; }
  int width() const { return state_.width; }
  int height() const { return state_.height; }
  bool colour() const { return state_.colour; }
  // Y (and Cb, Cr for a colour frame) after a successful decode.
  const std::array<DecodedPlane, 3>& planes() const { return planes_; }

 private:
  enum class Run { Done, Overrun, BadCode, Corrupt };
  template <int Kind>
  Run decodeMcus(JpegBitReader& reader);
  template <int Kind>
  Run decodeBlock(JpegBitReader& reader, CImageJpegChannelDef& c, int bx, int by);
  int scanKind() const;
  void prepareMultipliers();
  DecodeStatus endOfData();
  DecodeStatus finish();
  DecodeStatus invalid(const char* message);

  JpegCodecState state_;
  JpegSegmentList segments_;
  std::array<bool, 256> complete_{};  // components whose sequential scan was completed
  std::array<DecodedPlane, 3> planes_{};
};

}  // namespace jpeg
