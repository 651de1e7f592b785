#pragma once
// The byte shuffles of whole 24 and 32-bit bitmap rows: pixels split into
// red, green and blue planes, and planes merged back into pixels. A plain
// set and, where the processor has the instructions, vector sets that give
// the same bytes (the kernel sets of VectorKernels.h).

#include <cstddef>

#include "imaging/codecs/VectorKernels.h"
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

  static const imaging::KernelSets<RowKernels>& Sets();
};

#if defined(__x86_64__) || defined(__i386__)
// The vector sets as written, whether or not the processor runs them;
// callers take them through RowKernels::Sets().
extern const RowKernels kSsse3RowKernels;
extern const RowKernels kAvx2RowKernels;
#endif

}  // namespace dib
