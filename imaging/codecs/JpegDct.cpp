/*
 * Converts 8x8 blocks between quantised coefficients and 8-bit samples with one-dimensional passes
 * over rows and columns. The caller first builds multipliers from a quantisation table, separate
 * sets for each direction, and hands them to the transform with every block. The inverse scales
 * coefficients on the way into its column pass, then runs the rows and clamps to bytes; the
 * forward direction runs rows, then columns, and scales last. Nothing is kept between calls.
 */
#include "imaging/codecs/JpegDct.h"

#include <cstring>

#include "imaging/codecs/JpegTables.h"

namespace jpeg {

DctMultipliers inverseMultipliers(const std::array<std::uint16_t, 64>& quant) {
  DctMultipliers m{};
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col)
      m[row * 8 + col] = static_cast<float>(quant[row * 8 + col] * kAanScale[row] * kAanScale[col]);
  return m;
}

DctMultipliers forwardMultipliers(const std::array<std::uint16_t, 64>& quant) {
  DctMultipliers m{};
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      // A zero table entry counts as 1 here, which avoids a division by zero; the inverse only
      // multiplies by the entry and needs no such case.
      const double q = quant[row * 8 + col] ? quant[row * 8 + col] : 1;
      // The two forward passes leave their result eight times too large, and this 8 removes it. A
      // flat block of samples 138 is 10 after the level shift, 80 after the rows and 640 after the
      // columns; with a table entry and scales of 1 the coefficient is 80.
      m[row * 8 + col] = static_cast<float>(1.0 / (q * kAanScale[row] * kAanScale[col] * 8.0));
    }
  return m;
}

namespace {

// One 8-point AAN inverse pass over in[0], in[step], ... into out likewise.
inline void inversePass(const float* in, int inStep, float* out, int outStep) {
  // The even-numbered inputs give e0 to e3 and the odd-numbered ones o4 to o7. Outputs i and 7 - i
  // are the sum and the difference of the same pair.
  const float tmp0 = in[0], tmp1 = in[2 * inStep], tmp2 = in[4 * inStep], tmp3 = in[6 * inStep];
  const float tmp10 = tmp0 + tmp2, tmp11 = tmp0 - tmp2;
  const float tmp13 = tmp1 + tmp3;
  const float tmp12 = (tmp1 - tmp3) * 1.414213562f - tmp13;
  const float e0 = tmp10 + tmp13, e3 = tmp10 - tmp13, e1 = tmp11 + tmp12, e2 = tmp11 - tmp12;

  const float t4 = in[inStep], t5 = in[3 * inStep], t6 = in[5 * inStep], t7 = in[7 * inStep];
  const float z13 = t6 + t5, z10 = t6 - t5, z11 = t4 + t7, z12 = t4 - t7;
  const float o7 = z11 + z13;
  const float o11 = (z11 - z13) * 1.414213562f;
  const float z5 = (z10 + z12) * 1.847759065f;
  const float o10 = z5 - z12 * 1.082392200f;
  const float o12 = z5 - z10 * 2.613125930f;
  // Each of these three needs the one before it, so their order is fixed.
  const float o6 = o12 - o7;
  const float o5 = o11 - o6;
  const float o4 = o10 - o5;

  out[0] = e0 + o7;
  out[7 * outStep] = e0 - o7;
  out[outStep] = e1 + o6;
  out[6 * outStep] = e1 - o6;
  out[2 * outStep] = e2 + o5;
  out[5 * outStep] = e2 - o5;
  out[3 * outStep] = e3 + o4;
  out[4 * outStep] = e3 - o4;
}

inline std::uint8_t toSample(float v) {
  // v is eight times the sample: scale, level-shift and round to nearest.
  // Clamping before the conversion keeps hostile coefficients defined.
  const float s = v * 0.125f + 128.5f;
  // Written as a negation so that a NaN also gives 0 instead of reaching the cast.
  if (!(s > 0.0f)) return 0;
  if (s >= 255.0f) return 255;
  return static_cast<std::uint8_t>(s);
}

}  // namespace

void inverseDctReference(const std::int16_t* coefficients, const DctMultipliers& multipliers,
                         std::uint8_t* out, std::ptrdiff_t stride) {
  float work[64];
  for (int col = 0; col < 8; ++col) {
    const std::int16_t* c = coefficients + col;
    // The OR is zero only when all seven values are, whereas a sum could cancel, as 5 and -5 do.
    if ((c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56]) == 0) {
      const float dc = c[0] * multipliers[col];
      for (int row = 0; row < 8; ++row) work[row * 8 + col] = dc;
      continue;
    }
    float in[8];
    for (int row = 0; row < 8; ++row) in[row] = c[row * 8] * multipliers[row * 8 + col];
    inversePass(in, 1, work + col, 8);
  }
  // Rows can start only when all eight columns are done, because each row takes one value from
  // every column.
  for (int row = 0; row < 8; ++row) {
    float line[8];
    inversePass(work + row * 8, 1, line, 1);
    std::uint8_t* o = out + row * stride;
    for (int col = 0; col < 8; ++col) o[col] = toSample(line[col]);
  }
}

void inverseDct(const std::int16_t* coefficients, const DctMultipliers& multipliers, std::uint8_t* out,
                std::ptrdiff_t stride) {
  // A pass over a line whose values past the first are all zero gives the
  // first value at every position (each sum and difference adds or takes a
  // zero), so such lines are filled instead of transformed: the bytes are
  // the reference's.
  int ac = 0;
  for (int k = 1; k < 64; ++k) ac |= coefficients[k];
  if (ac == 0) {
    // With a coefficient of 10 and a multiplier of 8, toSample gets 80 and all 64 samples become
    // 138.
    const std::uint8_t v = toSample(coefficients[0] * multipliers[0]);
    for (int row = 0; row < 8; ++row) std::memset(out + row * stride, v, 8);
    return;
  }
  float work[64];
  for (int col = 0; col < 8; ++col) {
    const std::int16_t* c = coefficients + col;
    if ((c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56]) == 0) {
      const float dc = c[0] * multipliers[col];
      for (int row = 0; row < 8; ++row) work[row * 8 + col] = dc;
      continue;
    }
    float in[8];
    for (int row = 0; row < 8; ++row) in[row] = c[row * 8] * multipliers[row * 8 + col];
    inversePass(in, 1, work + col, 8);
  }
  for (int row = 0; row < 8; ++row) {
    const float* w = work + row * 8;
    std::uint8_t* o = out + row * stride;
    // A block with coefficients only in its first column has zeros in columns 1 to 7 of work, so
    // all its rows are filled here.
    if (w[1] == 0.0f && w[2] == 0.0f && w[3] == 0.0f && w[4] == 0.0f && w[5] == 0.0f && w[6] == 0.0f &&
        w[7] == 0.0f) {
      std::memset(o, toSample(w[0]), 8);
      continue;
    }
    float line[8];
    inversePass(w, 1, line, 1);
    for (int col = 0; col < 8; ++col) o[col] = toSample(line[col]);
  }
}

namespace {

// Works in place: the sums and differences at the top read all eight values before the first one
// is overwritten.
inline void forwardPass(float* d, int step) {
  const float tmp0 = d[0] + d[7 * step], tmp7 = d[0] - d[7 * step];
  const float tmp1 = d[step] + d[6 * step], tmp6 = d[step] - d[6 * step];
  const float tmp2 = d[2 * step] + d[5 * step], tmp5 = d[2 * step] - d[5 * step];
  const float tmp3 = d[3 * step] + d[4 * step], tmp4 = d[3 * step] - d[4 * step];

  const float tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
  d[0] = tmp10 + tmp11;
  d[4 * step] = tmp10 - tmp11;
  const float z1 = (tmp12 + tmp13) * 0.707106781f;
  d[2 * step] = tmp13 + z1;
  d[6 * step] = tmp13 - z1;

  const float o10 = tmp4 + tmp5, o11 = tmp5 + tmp6, o12 = tmp6 + tmp7;
  const float z5 = (o10 - o12) * 0.382683433f;
  const float z2 = 0.541196100f * o10 + z5;
  const float z4 = 1.306562965f * o12 + z5;
  const float z3 = o11 * 0.707106781f;
  const float z11 = tmp7 + z3, z13 = tmp7 - z3;
  d[5 * step] = z13 + z2;
  d[3 * step] = z13 - z2;
  d[step] = z11 + z4;
  d[7 * step] = z11 - z4;
}

}  // namespace

void forwardDct(const std::uint8_t* samples, std::ptrdiff_t stride, const DctMultipliers& multipliers,
                std::int16_t* coefficients) {
  float work[64];
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col)
      work[row * 8 + col] = static_cast<float>(samples[row * stride + col]) - 128.0f;
  for (int row = 0; row < 8; ++row) forwardPass(work + row * 8, 1);
  for (int col = 0; col < 8; ++col) forwardPass(work + col, 8);
  for (int k = 0; k < 64; ++k) {
    float v = work[k] * multipliers[k];
    // The cast below cuts towards zero, so the half takes the sign of v: -2.6 becomes -3.1 and
    // then -3, where adding 0.5 would end at -2.
    v += v < 0 ? -0.5f : 0.5f;  // round half away from zero, symmetric for both signs
    if (v > 2047.0f) v = 2047.0f;
    if (v < -2047.0f) v = -2047.0f;
    coefficients[k] = static_cast<std::int16_t>(v);
  }
}

}  // namespace jpeg
