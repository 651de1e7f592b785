#include "imaging/core/ImageColorNode.h"

CImageColorNode::CImageColorNode(int depth, LevelLists* levels)
    : leaf_(depth >= kLeafDepth), depth_(depth), levels_(levels) {
  if (!leaf_) (*levels_)[static_cast<std::size_t>(depth)].push_back(this);
}

int CImageColorNode::AddColor(BYTE r, BYTE g, BYTE b) {
  if (leaf_) {
    AddToLeaf(r, g, b, 1);
    return 0;
  }
  int created = 0;
  CImageColorNode* child = ChildFor(r, g, b, created);
  return created + child->AddColor(r, g, b);
}

CImageColorNode* CImageColorNode::CreateChild(int index, int& created) {
  auto& child = children_[static_cast<std::size_t>(index)];
  child = std::make_unique<CImageColorNode>(depth_ + 1, levels_);
  if (child->leaf_) ++created;
  return child.get();
}

void CImageColorNode::GetMean(BYTE& r, BYTE& g, BYTE& b) const {
  r = count_ ? static_cast<BYTE>(red_ / count_) : 0;
  g = count_ ? static_cast<BYTE>(green_ / count_) : 0;
  b = count_ ? static_cast<BYTE>(blue_ / count_) : 0;
}

ULONGLONG CImageColorNode::MergeCost() const {
  ULONGLONG sr = 0, sg = 0, sb = 0, n = 0;
  for (const auto& child : children_) {
    if (!child) continue;
    sr += child->red_;
    sg += child->green_;
    sb += child->blue_;
    n += child->count_;
  }
  if (n == 0) return 0;
  const auto mr = static_cast<LONGLONG>(sr / n), mg = static_cast<LONGLONG>(sg / n),
             mb = static_cast<LONGLONG>(sb / n);
  ULONGLONG cost = 0;
  for (const auto& child : children_) {
    if (!child || child->count_ == 0) continue;
    BYTE cr, cg, cb;
    child->GetMean(cr, cg, cb);
    const LONGLONG dr = mr - cr, dg = mg - cg, db = mb - cb;
    cost += child->count_ * static_cast<ULONGLONG>(dr * dr + dg * dg + db * db);
  }
  return cost;
}

int CImageColorNode::Merge() {
  int merged = 0;
  for (auto& child : children_) {
    if (!child) continue;
    red_ += child->red_;
    green_ += child->green_;
    blue_ += child->blue_;
    count_ += child->count_;
    child.reset();
    ++merged;
  }
  leaf_ = true;
  return merged;
}

std::unique_ptr<CImageColorNode> CImageColorNode::TakeNextLeaf() {
  for (int i = 7; i >= 0; --i) {
    auto& child = children_[static_cast<std::size_t>(i)];
    if (!child) continue;
    if (child->leaf_) return std::move(child);
    if (auto leaf = child->TakeNextLeaf()) return leaf;
  }
  return nullptr;
}
