#pragma once
// The byte shuffles of whole 24 and 32-bit bitmap rows: pixels split into
// red, green and blue planes, and planes merged back into pixels. A plain
// version and, where the processor has the instructions, vector versions
// that give the same bytes; one is chosen once for the codec.

#include <cstddef>

#include "platform/Types.h"

namespace dib {

struct RowKernels {
  // width B, G, R pixels into the three planes.
  void (*splitBgr24)(const BYTE* row, std::size_t width, BYTE* red, BYTE* green, BYTE* blue);
  // width B, G, R, A pixels into the three planes; overlay, when not null,
  // takes 255 minus A.
  void (*splitBgra32)(const BYTE* row, std::size_t width, BYTE* red, BYTE* green, BYTE* blue, BYTE* overlay);
  // width pixels of the three planes as B, G, R.
  void (*mergeBgr24)(const BYTE* red, const BYTE* green, const BYTE* blue, std::size_t width, BYTE* row);
};

const RowKernels& PlainRowKernels();
// Null where the processor (or the build's target) lacks the instructions.
const RowKernels* Ssse3RowKernels();
const RowKernels* Avx2RowKernels();
// The fastest of those the processor runs.
const RowKernels& BestRowKernels();

}  // namespace dib
