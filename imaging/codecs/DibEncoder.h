#pragma once
// Writes a picture as an uncompressed bottom-up bitmap: 24-bit pixels, or
// 1 to 8-bit indices of a palette (a grey ramp, or chosen for the picture
// by the octree processor), after a 40-byte information header.

#include <functional>

#include "platform/Types.h"

class CBitStream;
class CImageBuffer;

namespace dib {

struct EncodeForm {
  int bits = 24;
  bool palette = false;  // with bits of 8 or fewer
  bool grey = false;     // the palette a grey ramp
  bool fileHeader = true;
  bool infoHeader = true;  // the information header and the palette
};

// Told each row before it is written, 0 first (the bottom row of the picture).
using EncodeProgress = std::function<void(LONG row)>;

// False, and nothing written, when the buffer has no scan to read it by.
bool EncodeBitmap(CBitStream& stream, const CImageBuffer& buffer, const EncodeForm& form,
                  const EncodeProgress& progress);

}  // namespace dib
