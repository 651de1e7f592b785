#pragma once
// The marker-segment classes in the order the codec asks them, with the
// catch-all for markers none of them handles.

#include <array>
#include <memory>

#include "imaging/codecs/ImageJpegEntry.h"

namespace jpeg {

class JpegSegmentList {
 public:
  JpegSegmentList();
  ~JpegSegmentList();

  // The first listed class that handles the marker, else the catch-all.
  CImageJpegEntry& find(std::uint8_t marker);
  void write(std::uint8_t marker, const JpegCodecState& state, ByteWriter& out) {
    find(marker).WriteSegment(state, out, marker);
  }

 private:
  std::array<std::unique_ptr<CImageJpegEntry>, 8> entries_;
  std::unique_ptr<CImageJpegEntry> unknown_;
};

}  // namespace jpeg
