// Row shuffles between bitmap pixels and planes, 32 pixels at a time with AVX2 byte shuffles.
#include "imaging/codecs/DibRowKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "imaging/codecs/DibShuffleMasks.h"
#include "imaging/codecs/VectorTarget.h"

namespace dib {

namespace {


QRN_AVX2 inline __m128i Load16(const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
QRN_AVX2 inline __m256i Load(const BYTE* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
QRN_AVX2 inline void Store(BYTE* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
// The same 16-byte mask in both lanes.
QRN_AVX2 inline __m256i Mask(const shuffle::Mask& m) { return _mm256_broadcastsi128_si256(Load16(m.data())); }
// Two 16-byte pieces as the low and high lane.
QRN_AVX2 inline __m256i Lanes(const BYTE* low, const BYTE* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(low)), Load16(high), 1);
}

QRN_AVX2 inline __m256i Gather(const __m256i piece[3], int channel) {
  const auto& m = shuffle::kSplit[static_cast<std::size_t>(channel)];
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_shuffle_epi8(piece[0], Mask(m[0])), _mm256_shuffle_epi8(piece[1], Mask(m[1]))),
      _mm256_shuffle_epi8(piece[2], Mask(m[2])));
}

// Each lane splits 16 pixels: the low lane pixels 0-15, the high lane 16-31.
QRN_AVX2 void SplitBgr24(const BYTE* row, std::size_t width, BYTE* r, BYTE* g, BYTE* b) {
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32, row += 96) {
    const __m256i piece[3] = {Lanes(row, row + 48), Lanes(row + 16, row + 64), Lanes(row + 32, row + 80)};
    Store(b + x, Gather(piece, 0));
    Store(g + x, Gather(piece, 1));
    Store(r + x, Gather(piece, 2));
  }
  PlainRowKernels().splitBgr24(row, width - x, r + x, g + x, b + x);
}

// Within each lane as with 16-byte vectors; the groups of four then come in
// the order 0, 2, 4, 6, 1, 3, 5, 7 and are put back in order.
QRN_AVX2 void SplitBgra32(const BYTE* row, std::size_t width, BYTE* r, BYTE* g, BYTE* b, BYTE* overlay) {
  const __m256i group = Mask(shuffle::kGroupBgra), ones = _mm256_set1_epi8(static_cast<char>(0xFF));
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32, row += 128) {
    const __m256i v0 = _mm256_shuffle_epi8(Load(row), group), v1 = _mm256_shuffle_epi8(Load(row + 32), group);
    const __m256i v2 = _mm256_shuffle_epi8(Load(row + 64), group), v3 = _mm256_shuffle_epi8(Load(row + 96), group);
    const __m256i t0 = _mm256_unpacklo_epi32(v0, v1), t1 = _mm256_unpackhi_epi32(v0, v1);
    const __m256i t2 = _mm256_unpacklo_epi32(v2, v3), t3 = _mm256_unpackhi_epi32(v2, v3);
    Store(b + x, _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(t0, t2), order));
    Store(g + x, _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(t0, t2), order));
    Store(r + x, _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(t1, t3), order));
    if (overlay)  // 255 - a
      Store(overlay + x, _mm256_xor_si256(_mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(t1, t3), order), ones));
  }
  PlainRowKernels().splitBgra32(row, width - x, r + x, g + x, b + x, overlay ? overlay + x : nullptr);
}

QRN_AVX2 inline __m256i Piece(__m256i blue, __m256i green, __m256i red, int piece) {
  const auto& m = shuffle::kMerge;
  const auto p = static_cast<std::size_t>(piece);
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_shuffle_epi8(blue, Mask(m[0][p])), _mm256_shuffle_epi8(green, Mask(m[1][p]))),
      _mm256_shuffle_epi8(red, Mask(m[2][p])));
}

// Each lane makes the three pieces of its 16 pixels; the lanes are then
// paired into the 96 bytes in order.
QRN_AVX2 void MergeBgr24(const BYTE* red, const BYTE* green, const BYTE* blue, std::size_t width, BYTE* row) {
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32, row += 96) {
    const __m256i b = Load(blue + x), g = Load(green + x), r = Load(red + x);
    const __m256i c0 = Piece(b, g, r, 0), c1 = Piece(b, g, r, 1), c2 = Piece(b, g, r, 2);
    Store(row, _mm256_permute2x128_si256(c0, c1, 0x20));
    Store(row + 32, _mm256_permute2x128_si256(c2, c0, 0x30));
    Store(row + 64, _mm256_permute2x128_si256(c1, c2, 0x31));
  }
  PlainRowKernels().mergeBgr24(red + x, green + x, blue + x, width - x, row);
}

}  // namespace

const RowKernels* Avx2RowKernels() {
  static constexpr RowKernels kAvx2{SplitBgr24, SplitBgra32, MergeBgr24};
  return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
}

}  // namespace dib

#else

namespace dib {
const RowKernels* Avx2RowKernels() { return nullptr; }
}  // namespace dib

#endif
