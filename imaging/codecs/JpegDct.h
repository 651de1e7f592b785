#pragma once
// The floating-point AAN (Arai-Agui-Nakajima) transforms of the JPEG codec.
// The scale factors of the algorithm are folded into per-coefficient
// multipliers built once per quantisation table.

#include <array>
#include <cstdint>

namespace jpeg {

using DctMultipliers = std::array<float, 64>;

// Dequantising multipliers: quant[k] x A[row] x A[column] (natural order).
DctMultipliers inverseMultipliers(const std::array<std::uint16_t, 64>& quant);
// Quantising multipliers: 1 / (quant[k] x A[row] x A[column] x 8).
DctMultipliers forwardMultipliers(const std::array<std::uint16_t, 64>& quant);

// Coefficients (natural order) to 8-bit samples written at out[row * stride + column].
void inverseDct(const std::int16_t* coefficients, const DctMultipliers& multipliers, std::uint8_t* out,
                std::ptrdiff_t stride);
// The same transform without the shortcuts for blocks and rows that hold
// only their first value; inverseDct gives the same bytes.
void inverseDctReference(const std::int16_t* coefficients, const DctMultipliers& multipliers,
                         std::uint8_t* out, std::ptrdiff_t stride);

// 8-bit samples to quantised coefficients (natural order), clamped to +-2047.
void forwardDct(const std::uint8_t* samples, std::ptrdiff_t stride, const DctMultipliers& multipliers,
                std::int16_t* coefficients);

}  // namespace jpeg
