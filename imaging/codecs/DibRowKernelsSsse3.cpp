// Row shuffles between bitmap pixels and planes, 16 pixels at a time with SSSE3 byte shuffles.
#include "imaging/codecs/DibRowKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "imaging/codecs/VectorTarget.h"
#define QRN_ROW_TARGET QRN_SSSE3
#include "imaging/codecs/DibRowKernelsVector.h"

namespace dib {

namespace {

// One 16-byte lane: the row's order needs no fix-ups.
struct Lanes16 {
  using Vec = __m128i;
  QRN_SSSE3 static Vec Load(const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  QRN_SSSE3 static void Store(BYTE* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  QRN_SSSE3 static Vec Mask(const shuffle::Mask& m) { return Load(m.data()); }
  QRN_SSSE3 static Vec Shuffle(Vec v, Vec mask) { return _mm_shuffle_epi8(v, mask); }
  QRN_SSSE3 static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
  QRN_SSSE3 static Vec Xor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
  QRN_SSSE3 static Vec Ones() { return _mm_set1_epi8(static_cast<char>(0xFF)); }
  QRN_SSSE3 static Vec UnpackLo32(Vec a, Vec b) { return _mm_unpacklo_epi32(a, b); }
  QRN_SSSE3 static Vec UnpackHi32(Vec a, Vec b) { return _mm_unpackhi_epi32(a, b); }
  QRN_SSSE3 static Vec UnpackLo64(Vec a, Vec b) { return _mm_unpacklo_epi64(a, b); }
  QRN_SSSE3 static Vec UnpackHi64(Vec a, Vec b) { return _mm_unpackhi_epi64(a, b); }

  QRN_SSSE3 static Vec Pieces24(const BYTE* row, int piece) { return Load(row + 16 * piece); }
  QRN_SSSE3 static Vec InOrder(Vec v) { return v; }
  QRN_SSSE3 static void StorePieces24(BYTE* row, Vec c0, Vec c1, Vec c2) {
    Store(row, c0);
    Store(row + 16, c1);
    Store(row + 32, c2);
  }
};

}  // namespace

const RowKernels kSsse3RowKernels = kVectorRowKernels<Lanes16>;

}  // namespace dib

#endif
