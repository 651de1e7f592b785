#pragma once
// A node of the octree colour quantiser: colour sums and a count for a leaf,
// eight children for an inner node. Inner nodes register in the level list of
// their depth so the quantiser can merge the deepest ones first.

#include <array>
#include <list>
#include <memory>

#include "imaging/core/Object.h"
#include "platform/Types.h"

class CImageColorNode : public CObject {
 public:
  static constexpr int kLeafDepth = 8;
  using LevelLists = std::array<std::list<CImageColorNode*>, kLeafDepth>;

  CImageColorNode(int depth, LevelLists* levels);

  // Adds an 8-bit colour below this node; returns the number of leaves created.
  int AddColor(BYTE r, BYTE g, BYTE b);
  // One step of AddColor on an inner node: the child the colour goes to,
  // created when missing (created grows by 1 when it is made a leaf).
  CImageColorNode* ChildFor(BYTE r, BYTE g, BYTE b, int& created) {
    const int shift = 7 - depth_;
    const int index = ((r >> shift) & 1) * 4 + ((g >> shift) & 1) * 2 + ((b >> shift) & 1);
    CImageColorNode* child = children_[static_cast<std::size_t>(index)].get();
    return child ? child : CreateChild(index, created);
  }
  // Counts a colour `times` times in a leaf, as that many AddColor calls would.
  void AddToLeaf(BYTE r, BYTE g, BYTE b, ULONGLONG times) {
    red_ += r * times;
    green_ += g * times;
    blue_ += b * times;
    count_ += times;
  }
  // The merge cost: how far the children's colours lie from their common mean.
  ULONGLONG MergeCost() const;
  // Folds the children into this node, which becomes a leaf; returns how many.
  int Merge();
  // Detaches and returns a leaf below this node, searching children 7 to 0.
  std::unique_ptr<CImageColorNode> TakeNextLeaf();

  bool IsLeaf() const { return leaf_; }
  int GetDepth() const { return depth_; }
  ULONGLONG GetCount() const { return count_; }
  // The mean colour (integer division); black for an empty node.
  void GetMean(BYTE& r, BYTE& g, BYTE& b) const;

 private:
  CImageColorNode* CreateChild(int index, int& created);

  ULONGLONG red_ = 0, green_ = 0, blue_ = 0, count_ = 0;
  bool leaf_;
  int depth_;
  std::array<std::unique_ptr<CImageColorNode>, 8> children_;
  LevelLists* levels_;
};
