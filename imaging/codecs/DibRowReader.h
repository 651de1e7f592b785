#pragma once
// Uncompressed bitmap rows, read from the stream a row at a time and handed
// to a sink (DibPlaneSink or DibScanSink) in the file's pixel format, as the
// picture row each one is.

#include <functional>

#include "imaging/codecs/DibHeader.h"

class CBitStream;

namespace dib {

// Told the row of the file about to be read (0 first, whatever the order).
using RowProgress = std::function<void(LONG row)>;

// Reads the header's rows; a failure (the file ending, or progress
// throwing) hands every row not yet read to the sink's Unread first.
template <class Sink>
void ReadRows(CBitStream& stream, const CDibHeader& header, Sink& sink, const RowProgress& progress);

}  // namespace dib
