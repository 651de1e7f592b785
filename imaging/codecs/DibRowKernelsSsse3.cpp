// Row shuffles between bitmap pixels and planes, 16 pixels at a time with SSSE3 byte shuffles.
#include "imaging/codecs/DibRowKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "imaging/codecs/DibShuffleMasks.h"
#include "imaging/codecs/VectorTarget.h"

namespace dib {

namespace {


QRN_SSSE3 inline __m128i Load(const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
QRN_SSSE3 inline void Store(BYTE* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
QRN_SSSE3 inline __m128i Mask(const shuffle::Mask& m) { return Load(m.data()); }

// One plane's 16 bytes from the three pieces of 16 pixels.
QRN_SSSE3 inline __m128i Gather(const __m128i piece[3], int channel) {
  const auto& m = shuffle::kSplit[static_cast<std::size_t>(channel)];
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(piece[0], Mask(m[0])), _mm_shuffle_epi8(piece[1], Mask(m[1]))),
                      _mm_shuffle_epi8(piece[2], Mask(m[2])));
}

QRN_SSSE3 void SplitBgr24(const BYTE* row, std::size_t width, BYTE* r, BYTE* g, BYTE* b) {
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16, row += 48) {
    const __m128i piece[3] = {Load(row), Load(row + 16), Load(row + 32)};
    Store(b + x, Gather(piece, 0));
    Store(g + x, Gather(piece, 1));
    Store(r + x, Gather(piece, 2));
  }
  PlainRowKernels().splitBgr24(row, width - x, r + x, g + x, b + x);
}

QRN_SSSE3 void SplitBgra32(const BYTE* row, std::size_t width, BYTE* r, BYTE* g, BYTE* b, BYTE* overlay) {
  const __m128i group = Mask(shuffle::kGroupBgra), ones = _mm_set1_epi8(static_cast<char>(0xFF));
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16, row += 64) {
    const __m128i v0 = _mm_shuffle_epi8(Load(row), group), v1 = _mm_shuffle_epi8(Load(row + 16), group);
    const __m128i v2 = _mm_shuffle_epi8(Load(row + 32), group), v3 = _mm_shuffle_epi8(Load(row + 48), group);
    const __m128i t0 = _mm_unpacklo_epi32(v0, v1), t1 = _mm_unpackhi_epi32(v0, v1);
    const __m128i t2 = _mm_unpacklo_epi32(v2, v3), t3 = _mm_unpackhi_epi32(v2, v3);
    Store(b + x, _mm_unpacklo_epi64(t0, t2));
    Store(g + x, _mm_unpackhi_epi64(t0, t2));
    Store(r + x, _mm_unpacklo_epi64(t1, t3));
    if (overlay) Store(overlay + x, _mm_xor_si128(_mm_unpackhi_epi64(t1, t3), ones));  // 255 - a
  }
  PlainRowKernels().splitBgra32(row, width - x, r + x, g + x, b + x, overlay ? overlay + x : nullptr);
}

// One 16-byte piece of B, G, R pixels from 16 bytes of each plane.
QRN_SSSE3 inline __m128i Piece(__m128i blue, __m128i green, __m128i red, int piece) {
  const auto& m = shuffle::kMerge;
  const auto p = static_cast<std::size_t>(piece);
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(blue, Mask(m[0][p])), _mm_shuffle_epi8(green, Mask(m[1][p]))),
                      _mm_shuffle_epi8(red, Mask(m[2][p])));
}

QRN_SSSE3 void MergeBgr24(const BYTE* red, const BYTE* green, const BYTE* blue, std::size_t width, BYTE* row) {
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16, row += 48) {
    const __m128i b = Load(blue + x), g = Load(green + x), r = Load(red + x);
    Store(row, Piece(b, g, r, 0));
    Store(row + 16, Piece(b, g, r, 1));
    Store(row + 32, Piece(b, g, r, 2));
  }
  PlainRowKernels().mergeBgr24(red + x, green + x, blue + x, width - x, row);
}

}  // namespace

const RowKernels* Ssse3RowKernels() {
  static constexpr RowKernels kSsse3{SplitBgr24, SplitBgra32, MergeBgr24};
  return __builtin_cpu_supports("ssse3") ? &kSsse3 : nullptr;
}

}  // namespace dib

#else

namespace dib {
const RowKernels* Ssse3RowKernels() { return nullptr; }
}  // namespace dib

#endif
