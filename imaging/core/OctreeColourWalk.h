#pragma once
// Finds the octree leaf that counts a colour without descending from the
// root each time: from the deepest node the previous colour's path shares
// with it (neighbouring pixels mostly differ in their low bits only), or from
// the node a table keeps for the colour's top four bits. Creates missing
// nodes exactly as AddColor does.

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

#include "imaging/core/ImageColorNode.h"

namespace imaging {

class OctreeColourWalk {
 public:
  OctreeColourWalk() : table_(std::make_unique<std::array<Entry, kTableSize>>()) {}

  // Starts from the root again and forgets the table; needed whenever nodes
  // may have been deleted (a merge) or the root replaced.
  void Reset(CImageColorNode* root) {
    path_[0] = root;
    depth_ = low_ = 0;
    if (++epoch_ == 0) {  // every entry would look current again
      table_->fill({});
      epoch_ = 1;
    }
  }

  // The leaf for the colour; created grows by the leaves made on the way.
  CImageColorNode* LeafFor(BYTE r, BYTE g, BYTE b, int& created) {
    // The node at depth d is chosen by the top d bits of each component.
    const auto differ = static_cast<BYTE>((r ^ r_) | (g ^ g_) | (b ^ b_));
    int depth = std::min(std::countl_zero(differ), depth_);
    Entry* entry = nullptr;  // consulted only when the previous path shares little
    if (depth < kTableDepth) {
      entry = &(*table_)[static_cast<std::size_t>((r >> 4) << 8 | (g >> 4) << 4 | b >> 4)];
      if (entry->epoch == epoch_) {
        depth = low_ = entry->node->GetDepth();  // at least as deep: min(4, the leaf's depth)
        path_[static_cast<std::size_t>(depth)] = entry->node;
      } else if (depth < low_) {
        depth = low_ = 0;
      }
    }
    CImageColorNode* node = path_[static_cast<std::size_t>(depth)];
    while (!node->IsLeaf()) {
      node = node->ChildFor(r, g, b, created);
      path_[static_cast<std::size_t>(++depth)] = node;
    }
    if (entry) *entry = {path_[static_cast<std::size_t>(std::min(depth, kTableDepth))], epoch_};
    depth_ = depth;
    r_ = r;
    g_ = g;
    b_ = b;
    return node;
  }

 private:
  static constexpr int kTableDepth = 4;
  static constexpr std::size_t kTableSize = 1u << (3 * kTableDepth);
  struct Entry {
    CImageColorNode* node = nullptr;
    ULONG epoch = 0;
  };

  // path_[d] is the node of depth d on the previous colour's path, for d
  // from low_ (where that colour's descent started) to depth_ (its leaf).
  std::array<CImageColorNode*, CImageColorNode::kLeafDepth + 1> path_{};
  int depth_ = 0, low_ = 0;
  BYTE r_ = 0, g_ = 0, b_ = 0;
  ULONG epoch_ = 0;
  std::unique_ptr<std::array<Entry, kTableSize>> table_;
};

}  // namespace imaging
