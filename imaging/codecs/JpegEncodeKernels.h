#pragma once
// The encoder's per-row and per-block kernels: the plain ones, and AVX2
// versions that give the same bytes where the processor has AVX2 (the
// kernel sets of VectorKernels.h). The encoder takes the set to use, so
// tests run each.

#include <cstddef>
#include <cstdint>

#include "imaging/codecs/JpegColourRows.h"
#include "imaging/codecs/JpegDct.h"
#include "imaging/codecs/VectorKernels.h"

namespace jpeg {

struct EncodeKernels {
  // An 8 x 8 block of samples at samples[row * stride + column] to quantised
  // coefficients in zig-zag order (forwardDct's values); returns the mask of
  // the non-zero ones, bit k for zig-zag position k.
  std::uint64_t (*forwardDctZigzag)(const std::uint8_t* samples, std::ptrdiff_t stride,
                                    const DctMultipliers& multipliers, std::int16_t* zigzag);
  // Rows of red, green and blue to Y, Cb and Cr (JpegColourRows::convert's bytes).
  void (*convertRgb)(const JpegColourRows& tables, const BYTE* red, const BYTE* green, const BYTE* blue,
                     std::size_t count, BYTE* y, BYTE* cb, BYTE* cr);
  // out[x] = the rounded mean of top[2x], top[2x + 1], bottom[2x], bottom[2x + 1].
  void (*downsample2x2)(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t count,
                        std::uint8_t* out);

  static const imaging::KernelSets<EncodeKernels>& Sets();
};

std::uint64_t forwardDctZigzag(const std::uint8_t* samples, std::ptrdiff_t stride,
                               const DctMultipliers& multipliers, std::int16_t* zigzag);
void convertRgbRows(const JpegColourRows& tables, const BYTE* red, const BYTE* green, const BYTE* blue,
                    std::size_t count, BYTE* y, BYTE* cb, BYTE* cr);
void downsample2x2(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t count, std::uint8_t* out);

std::uint64_t forwardDctZigzagAvx2(const std::uint8_t* samples, std::ptrdiff_t stride,
                                   const DctMultipliers& multipliers, std::int16_t* zigzag);
void convertRgbRowsAvx2(const JpegColourRows& tables, const BYTE* red, const BYTE* green, const BYTE* blue,
                        std::size_t count, BYTE* y, BYTE* cb, BYTE* cr);
void downsample2x2Avx2(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t count,
                       std::uint8_t* out);

}  // namespace jpeg
