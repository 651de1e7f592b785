#pragma once
// The palette entry nearest a colour, the one the palette's own look-up
// gives (least squared distance, lowest index on ties), found quickly: the
// entries are searched in order of green outwards from the colour's green
// and the search stops once the green distance alone is too far; answers
// are kept in a table keyed by the colour, of fixed size.

#include <array>
#include <vector>

#include "imaging/core/ColorPalette.h"
#include "platform/Types.h"

namespace dib {

class NearestColour {
 public:
  explicit NearestColour(const std::vector<PaletteEntry>& entries);

  UINT Index(BYTE red, BYTE green, BYTE blue) {
    const DWORD key = kKnown | static_cast<DWORD>(blue) << 16 | static_cast<DWORD>(green) << 8 | red;
    const std::size_t slot = (key * 2654435761u) >> (32 - kSlotBits);
    if (keys_[slot] != key) {
      keys_[slot] = key;
      indices_[slot] = Search(red, green, blue);
    }
    return indices_[slot];
  }

 private:
  static constexpr int kSlotBits = 16;
  static constexpr DWORD kKnown = 0x01000000;  // set in every key, never in an empty slot
  struct Entry {
    int red, green, blue;
    UINT index;
  };

  UINT Search(int red, int green, int blue) const;

  std::vector<Entry> byGreen_;
  std::array<std::size_t, 257> firstWithGreen_{};  // first entry of byGreen_ with green >= the index
  std::vector<DWORD> keys_;
  std::vector<UINT> indices_;
};

}  // namespace dib
