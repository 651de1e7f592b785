#pragma once
// Finds the octree leaf that counts a colour, starting the descent at the
// deepest node the previous colour's path shares with it: pixels next to
// each other mostly differ in their low bits only, so they walk a level or
// two instead of eight. Creates missing nodes exactly as AddColor does.

#include <algorithm>
#include <array>
#include <bit>

#include "imaging/core/ImageColorNode.h"

namespace imaging {

class OctreeColourWalk {
 public:
  // Starts from the root again; needed whenever nodes may have been deleted
  // (a merge) or the root replaced.
  void Reset(CImageColorNode* root) {
    path_[0] = root;
    depth_ = 0;
  }

  // The leaf below the root for the colour; created grows by the leaves made.
  CImageColorNode* LeafFor(BYTE r, BYTE g, BYTE b, int& created) {
    // The node at depth d is chosen by the top d bits of each component.
    const auto differ = static_cast<BYTE>((r ^ r_) | (g ^ g_) | (b ^ b_));
    int depth = std::min(std::countl_zero(differ), depth_);
    CImageColorNode* node = path_[static_cast<std::size_t>(depth)];
    while (!node->IsLeaf()) {
      node = node->ChildFor(r, g, b, created);
      path_[static_cast<std::size_t>(++depth)] = node;
    }
    depth_ = depth;
    r_ = r;
    g_ = g;
    b_ = b;
    return node;
  }

 private:
  std::array<CImageColorNode*, CImageColorNode::kLeafDepth + 1> path_{};
  int depth_ = 0;  // of the path's last node, the previous colour's leaf
  BYTE r_ = 0, g_ = 0, b_ = 0;
};

}  // namespace imaging
