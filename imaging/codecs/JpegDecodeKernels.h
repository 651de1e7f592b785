#pragma once
// The decoder's per-block and per-row kernels: the plain ones, and AVX2
// versions that give the same bytes where the processor has AVX2 (the
// kernel sets of VectorKernels.h). The decoder takes the selected set when
// it is made.

#include <cstddef>
#include <cstdint>

#include "imaging/codecs/JpegDct.h"
#include "imaging/codecs/VectorKernels.h"
#include "platform/Types.h"

namespace jpeg {

struct DecodeKernels {
  // inverseDct of JpegDct.h: a block of coefficients in natural order to
  // samples at out[row * stride + column].
  void (*inverseDct)(const std::int16_t* coefficients, const DctMultipliers& multipliers, std::uint8_t* out,
                     std::ptrdiff_t stride);
  // One row of a plane widened to `width` pixels, each sample repeated over
  // the `factor` pixels it covers.
  void (*widenRow)(const std::uint8_t* in, BYTE* out, int width, int factor);

  static const imaging::KernelSets<DecodeKernels>& Sets();
};

void widenRowPlain(const std::uint8_t* in, BYTE* out, int width, int factor);

void inverseDctAvx2(const std::int16_t* coefficients, const DctMultipliers& multipliers, std::uint8_t* out,
                    std::ptrdiff_t stride);
// A factor of 2 on AVX2, any other as widenRowPlain.
void widenRowAvx2(const std::uint8_t* in, BYTE* out, int width, int factor);

}  // namespace jpeg
