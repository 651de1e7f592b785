#include "imaging/codecs/DibRowReader.h"

#include <span>

#include "imaging/codecs/DibPlaneSink.h"
#include "imaging/codecs/DibScanSink.h"
#include "imaging/codecs/DibStreamReads.h"
#include "imaging/core/FreshMemory.h"

namespace dib {

template <class Sink>
void ReadRows(CBitStream& stream, const CDibHeader& header, Sink& sink, const RowProgress& progress) {
  const LONG height = header.height_;
  const auto rowBytes = static_cast<UINT>(CDibHeader::RowBytes(header.width_, header.bitCount_));
  const auto pictureRow = [&](LONG r) {
    return static_cast<std::size_t>(header.topDown_ ? r : height - 1 - r);
  };
  // The stream hands out each row where it lies when it can, and moves on
  // past it as reading it would.
  imaging::FreshVector<BYTE> copy;
  LONG r = 0;
  try {
    for (; r < height; ++r) {
      progress(r);
      const std::span<const BYTE> pixels = stream.ReadInPlace(rowBytes, copy);
      if (pixels.size() != rowBytes) ThrowEndOfFile();
      sink.Row(pixels.data(), pictureRow(r));
    }
  } catch (...) {
    for (; r < height; ++r) sink.Unread(pictureRow(r));
    throw;
  }
}

template void ReadRows(CBitStream&, const CDibHeader&, PlaneSink&, const RowProgress&);
template void ReadRows(CBitStream&, const CDibHeader&, ScanSink&, const RowProgress&);

}  // namespace dib
