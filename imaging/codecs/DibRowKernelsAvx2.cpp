// Row shuffles between bitmap pixels and planes, 32 pixels at a time with AVX2 byte shuffles.
#include "imaging/codecs/DibRowKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "imaging/codecs/VectorTarget.h"
#define QRN_ROW_TARGET QRN_AVX2
#include "imaging/codecs/DibRowKernelsVector.h"

namespace dib {

namespace {

// Two 16-byte lanes, which the byte shuffles and unpacks do not cross.
struct Lanes32 {
  using Vec = __m256i;
  QRN_AVX2 static __m128i Load16(const BYTE* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  QRN_AVX2 static Vec Load(const BYTE* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  QRN_AVX2 static void Store(BYTE* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  QRN_AVX2 static Vec Mask(const shuffle::Mask& m) { return _mm256_broadcastsi128_si256(Load16(m.data())); }
  QRN_AVX2 static Vec Shuffle(Vec v, Vec mask) { return _mm256_shuffle_epi8(v, mask); }
  QRN_AVX2 static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
  QRN_AVX2 static Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
  QRN_AVX2 static Vec Ones() { return _mm256_set1_epi8(static_cast<char>(0xFF)); }
  QRN_AVX2 static Vec UnpackLo32(Vec a, Vec b) { return _mm256_unpacklo_epi32(a, b); }
  QRN_AVX2 static Vec UnpackHi32(Vec a, Vec b) { return _mm256_unpackhi_epi32(a, b); }
  QRN_AVX2 static Vec UnpackLo64(Vec a, Vec b) { return _mm256_unpacklo_epi64(a, b); }
  QRN_AVX2 static Vec UnpackHi64(Vec a, Vec b) { return _mm256_unpackhi_epi64(a, b); }

  // The low lane takes pixels 0-15, the high lane 16-31.
  QRN_AVX2 static Vec Pieces24(const BYTE* row, int piece) {
    const BYTE* low = row + 16 * piece;
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(low)), Load16(low + 48), 1);
  }
  // The groups of four come in the order 0, 2, 4, 6, 1, 3, 5, 7.
  QRN_AVX2 static Vec InOrder(Vec v) {
    return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  }
  // The lanes' pieces paired into the 96 bytes in order.
  QRN_AVX2 static void StorePieces24(BYTE* row, Vec c0, Vec c1, Vec c2) {
    Store(row, _mm256_permute2x128_si256(c0, c1, 0x20));
    Store(row + 32, _mm256_permute2x128_si256(c2, c0, 0x30));
    Store(row + 64, _mm256_permute2x128_si256(c1, c2, 0x31));
  }
};

}  // namespace

const RowKernels kAvx2RowKernels = kVectorRowKernels<Lanes32>;

}  // namespace dib

#endif
