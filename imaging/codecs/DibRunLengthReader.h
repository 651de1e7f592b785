#pragma once
// Run-length bitmap data (RLE8 and RLE4), read pair by pair and handed to a
// sink (DibPlaneSink or DibScanSink) as runs of one or two alternating
// palette entries and stretches of entries, cut to the picture's width.
// Pixels the data skips or never reaches keep palette entry 0; data that
// ends without its end-of-bitmap marker ends the picture, and so does
// leaving it at the bottom, since nothing later can land inside.

#include "imaging/codecs/DibHeader.h"
#include "imaging/codecs/DibRowReader.h"

class CBitStream;

namespace dib {

template <class Sink>
void ReadRunLength(CBitStream& stream, const CDibHeader& header, Sink& sink, const RowProgress& progress);

}  // namespace dib
