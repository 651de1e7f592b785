#include "imaging/codecs/DibRunLengthReader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "imaging/codecs/DibPlaneSink.h"
#include "imaging/codecs/DibScanSink.h"
#include "imaging/codecs/DibStreamReads.h"

namespace dib {

namespace {

// The next two bytes; false when the data ends cleanly between pairs.
bool ReadPair(CBitStream& stream, BYTE& a, BYTE& b, bool endAllowed) {
  BYTE pair[2];
  const UINT got = stream.Read(pair, 2);
  if (got == 0 && endAllowed) return false;
  if (got != 2) ThrowEndOfFile();
  a = pair[0];
  b = pair[1];
  return true;
}

}  // namespace

template <class Sink>
void ReadRunLength(CBitStream& stream, const CDibHeader& header, Sink& sink, const RowProgress& progress) {
  const LONG width = header.width_, height = header.height_;
  const bool fourBit = header.bitCount_ == 4;
  sink.FillEntryZero();
  LONG fileRow = 0;
  LONGLONG x = 0;  // wide: runs past the row's end only move it further
  const auto pictureRow = [&] {
    return static_cast<std::size_t>(header.topDown_ ? fileRow : height - 1 - fileRow);
  };
  // The part of [x, x + count) inside the row, as its start and length.
  const auto visible = [&](LONGLONG count) {
    const LONGLONG from = std::min<LONGLONG>(x, width), to = std::min<LONGLONG>(x + count, width);
    return std::pair<std::size_t, std::size_t>(static_cast<std::size_t>(from),
                                               static_cast<std::size_t>(std::max<LONGLONG>(to - from, 0)));
  };
  std::array<BYTE, 256> absolute{}, entries{};
  BYTE count = 0, value = 0;
  while (fileRow < height && ReadPair(stream, count, value, true)) {
    if (fileRow % 16 == 0 && x == 0) progress(fileRow);
    if (count > 0) {
      // An RLE4 run alternates the two entries of its byte.
      if (const auto [from, length] = visible(count); length > 0)
        sink.Run(from, length, fourBit ? static_cast<BYTE>(value >> 4) : value,
                 fourBit ? static_cast<BYTE>(value & 0x0F) : value, pictureRow());
      x += count;
    } else if (value == 0) {  // end of line
      ++fileRow;
      x = 0;
    } else if (value == 1) {  // end of picture
      break;
    } else if (value == 2) {  // move by the next pair
      BYTE dx = 0, dy = 0;
      ReadPair(stream, dx, dy, false);
      x += dx;
      fileRow += dy;
    } else {  // `value` entries as they are, padded to a whole pair
      const UINT bytes = fourBit ? (value + 1u) / 2 : value;
      ReadExactly(stream, absolute.data(), bytes + (bytes & 1));
      if (const auto [from, length] = visible(value); length > 0) {
        if (fourBit)
          for (std::size_t i = 0; i < length; ++i)
            entries[i] = static_cast<BYTE>(i % 2 == 0 ? absolute[i / 2] >> 4 : absolute[i / 2] & 0x0F);
        sink.Entries(from, fourBit ? entries.data() : absolute.data(), length, pictureRow());
      }
      x += value;
    }
  }
}

template void ReadRunLength(CBitStream&, const CDibHeader&, PlaneSink&, const RowProgress&);
template void ReadRunLength(CBitStream&, const CDibHeader&, ScanSink&, const RowProgress&);

}  // namespace dib
