#pragma once
// The inverse transforms the decoder chooses between: the plain one of
// JpegDct.h and the same arithmetic on AVX2, picked once for the processor.
// Both give the same bytes.

#include <cstddef>
#include <cstdint>

#include "imaging/codecs/JpegDct.h"

namespace jpeg {

using InverseDctKernel = void (*)(const std::int16_t* coefficients, const DctMultipliers& multipliers,
                                  std::uint8_t* out, std::ptrdiff_t stride);

// True when this processor runs inverseDctAvx2.
bool inverseDctAvx2Available();
// inverseDct on AVX2; call only where inverseDctAvx2Available().
void inverseDctAvx2(const std::int16_t* coefficients, const DctMultipliers& multipliers, std::uint8_t* out,
                    std::ptrdiff_t stride);

// The fastest kernel this processor runs; the plain one while the fast
// paths are off (imaging/core/FastPaths.h), so that tests compare the two.
InverseDctKernel selectedInverseDct();

}  // namespace jpeg
