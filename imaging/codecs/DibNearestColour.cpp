// Nearest palette entry search, pruned by the green distance.
#include "imaging/codecs/DibNearestColour.h"

#include <algorithm>
#include <climits>

namespace dib {

NearestColour::NearestColour(const std::vector<PaletteEntry>& entries)
    : keys_(std::size_t{1} << kSlotBits, 0), indices_(std::size_t{1} << kSlotBits, 0) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    byGreen_.push_back({entries[i].red, entries[i].green, entries[i].blue, static_cast<UINT>(i)});
  std::stable_sort(byGreen_.begin(), byGreen_.end(),
                   [](const Entry& a, const Entry& b) { return a.green < b.green; });
  std::size_t at = 0;
  for (int g = 0; g <= 256; ++g) {
    while (at < byGreen_.size() && byGreen_[at].green < g) ++at;
    firstWithGreen_[static_cast<std::size_t>(g)] = at;
  }
}

UINT NearestColour::Search(int red, int green, int blue) const {
  UINT best = 0;
  int bestDistance = INT_MAX;
  const auto consider = [&](const Entry& e) {
    const int dr = red - e.red, dg = green - e.green, db = blue - e.blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance || (distance == bestDistance && e.index < best)) {
      best = e.index;
      bestDistance = distance;
    }
  };
  // Entries whose green alone is farther than the best cannot be nearer, nor
  // equally near (which could win on a lower index).
  const std::size_t start = firstWithGreen_[static_cast<std::size_t>(green)];
  for (std::size_t i = start; i < byGreen_.size(); ++i) {
    const int dg = byGreen_[i].green - green;
    if (dg * dg > bestDistance) break;
    consider(byGreen_[i]);
  }
  for (std::size_t i = start; i-- > 0;) {
    const int dg = green - byGreen_[i].green;
    if (dg * dg > bestDistance) break;
    consider(byGreen_[i]);
  }
  return best;
}

}  // namespace dib
