// The vector row shuffles of DibRowKernels.h, written once over the vector
// width. A width's file defines QRN_ROW_TARGET (its target attribute, from
// VectorTarget.h) and a lanes type L, then includes this. L gives the
// vector type Vec (a step takes as many pixels as it has bytes), Load,
// Store, Mask (a 16-byte shuffle mask in every 16-byte lane), Shuffle, Or,
// Xor, Ones and the 32 and 64-bit unpacks, which all work within 16-byte
// lanes, and the fix-ups where the lanes break the order of the row:
//   Pieces24(row, p)    piece p (0-2) of each lane's 16 B, G, R pixels;
//   InOrder(v)          a split 32-bit plane's groups of four back in order;
//   StorePieces24(row, c0, c1, c2)  each lane's three merged pieces in order.
#pragma once

#include <cstddef>

#include "imaging/codecs/DibRowKernels.h"
#include "imaging/codecs/DibShuffleMasks.h"

#ifndef QRN_ROW_TARGET
#error "define QRN_ROW_TARGET as the width's target attribute before including DibRowKernelsVector.h"
#endif

namespace dib {

namespace {

// One plane's bytes from the three pieces of each lane's 16 pixels.
template <class L>
QRN_ROW_TARGET inline typename L::Vec Gather(const typename L::Vec piece[3], int channel) {
  const auto& m = shuffle::kSplit[static_cast<std::size_t>(channel)];
  return L::Or(L::Or(L::Shuffle(piece[0], L::Mask(m[0])), L::Shuffle(piece[1], L::Mask(m[1]))),
               L::Shuffle(piece[2], L::Mask(m[2])));
}

template <class L>
QRN_ROW_TARGET void SplitBgr24(const BYTE* row, std::size_t width, BYTE* r, BYTE* g, BYTE* b) {
  constexpr std::size_t kPixels = sizeof(typename L::Vec);
  std::size_t x = 0;
  for (; x + kPixels <= width; x += kPixels, row += 3 * kPixels) {
    const typename L::Vec piece[3] = {L::Pieces24(row, 0), L::Pieces24(row, 1), L::Pieces24(row, 2)};
    L::Store(b + x, Gather<L>(piece, 0));
    L::Store(g + x, Gather<L>(piece, 1));
    L::Store(r + x, Gather<L>(piece, 2));
  }
  RowKernels::Sets().Plain().splitBgr24(row, width - x, r + x, g + x, b + x);
}

// Each lane's four pixels regrouped by channel, then the lanes' groups
// gathered by channel with unpacks.
template <class L>
QRN_ROW_TARGET void SplitBgra32(const BYTE* row, std::size_t width, BYTE* r, BYTE* g, BYTE* b,
                                BYTE* overlay) {
  using Vec = typename L::Vec;
  constexpr std::size_t kPixels = sizeof(Vec);
  const Vec group = L::Mask(shuffle::kGroupBgra), ones = L::Ones();
  std::size_t x = 0;
  for (; x + kPixels <= width; x += kPixels, row += 4 * kPixels) {
    const Vec v0 = L::Shuffle(L::Load(row), group), v1 = L::Shuffle(L::Load(row + kPixels), group);
    const Vec v2 = L::Shuffle(L::Load(row + 2 * kPixels), group),
              v3 = L::Shuffle(L::Load(row + 3 * kPixels), group);
    const Vec t0 = L::UnpackLo32(v0, v1), t1 = L::UnpackHi32(v0, v1);
    const Vec t2 = L::UnpackLo32(v2, v3), t3 = L::UnpackHi32(v2, v3);
    L::Store(b + x, L::InOrder(L::UnpackLo64(t0, t2)));
    L::Store(g + x, L::InOrder(L::UnpackHi64(t0, t2)));
    L::Store(r + x, L::InOrder(L::UnpackLo64(t1, t3)));
    if (overlay) L::Store(overlay + x, L::Xor(L::InOrder(L::UnpackHi64(t1, t3)), ones));  // 255 - a
  }
  RowKernels::Sets().Plain().splitBgra32(row, width - x, r + x, g + x, b + x,
                                         overlay ? overlay + x : nullptr);
}

// One piece of each lane's 16 B, G, R pixels from its 16 bytes of each plane.
template <class L>
QRN_ROW_TARGET inline typename L::Vec Piece(typename L::Vec blue, typename L::Vec green, typename L::Vec red,
                                            int piece) {
  const auto& m = shuffle::kMerge;
  const auto p = static_cast<std::size_t>(piece);
  return L::Or(L::Or(L::Shuffle(blue, L::Mask(m[0][p])), L::Shuffle(green, L::Mask(m[1][p]))),
               L::Shuffle(red, L::Mask(m[2][p])));
}

template <class L>
QRN_ROW_TARGET void MergeBgr24(const BYTE* red, const BYTE* green, const BYTE* blue, std::size_t width,
                               BYTE* row) {
  using Vec = typename L::Vec;
  constexpr std::size_t kPixels = sizeof(Vec);
  std::size_t x = 0;
  for (; x + kPixels <= width; x += kPixels, row += 3 * kPixels) {
    const Vec b = L::Load(blue + x), g = L::Load(green + x), r = L::Load(red + x);
    L::StorePieces24(row, Piece<L>(b, g, r, 0), Piece<L>(b, g, r, 1), Piece<L>(b, g, r, 2));
  }
  RowKernels::Sets().Plain().mergeBgr24(red + x, green + x, blue + x, width - x, row);
}

template <class L>
constexpr RowKernels kVectorRowKernels{SplitBgr24<L>, SplitBgra32<L>, MergeBgr24<L>};

}  // namespace

}  // namespace dib
