#pragma once
// Byte-shuffle masks (0x80: a zero byte) between 16 B, G, R pixels held in
// three 16-byte pieces and the 16 bytes of one plane.

#include <array>
#include <cstddef>

#include "platform/Types.h"

namespace dib::shuffle {

using Mask = std::array<BYTE, 16>;

// The bytes of plane `channel` (0 blue, 1 green, 2 red) found in piece `piece`, at their pixel's place.
constexpr Mask SplitMask(int channel, int piece) {
  Mask m{};
  for (int i = 0; i < 16; ++i) {
    const int at = 3 * i + channel;
    m[static_cast<std::size_t>(i)] = static_cast<BYTE>(at / 16 == piece ? at % 16 : 0x80);
  }
  return m;
}

// The bytes of piece `piece` that come from plane `channel`, taken from their pixel's place.
constexpr Mask MergeMask(int channel, int piece) {
  Mask m{};
  for (int j = 0; j < 16; ++j) {
    const int at = 16 * piece + j;
    m[static_cast<std::size_t>(j)] = static_cast<BYTE>(at % 3 == channel ? at / 3 : 0x80);
  }
  return m;
}

// Four B, G, R, A pixels regrouped as four blues, four greens, four reds, four alphas.
constexpr Mask kGroupBgra = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};

// All nine masks of one direction, [channel][piece].
template <Mask (*Make)(int, int)>
constexpr std::array<std::array<Mask, 3>, 3> Table() {
  std::array<std::array<Mask, 3>, 3> t{};
  for (int c = 0; c < 3; ++c)
    for (int p = 0; p < 3; ++p) t[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)] = Make(c, p);
  return t;
}

inline constexpr auto kSplit = Table<SplitMask>();
inline constexpr auto kMerge = Table<MergeMask>();

}  // namespace dib::shuffle
