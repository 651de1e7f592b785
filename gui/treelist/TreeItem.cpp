/*
 * Keeps the item tree: each parent owns its children through unique pointers, and each child holds
 * a plain pointer back. InsertChild and TakeChild change both sides together, so the links stay in
 * step. Position and sibling lookups scan the parent's list. Cells sit in a vector by column, in
 * which a null slot stands for a cell that never had content.
 */
#include "gui/treelist/TreeItem.h"

#include <algorithm>

CTreeItem::CTreeItem() { cells_.push_back(std::make_unique<TreeCell>()); }

int CTreeItem::Level() const {
  int level = 0;
  for (const CTreeItem* p = parent_; p; p = p->parent_) ++level;
  return level;
}

int CTreeItem::IndexInParent() const {
  if (!parent_) return -1;
  const auto& siblings = parent_->children_;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return -1;
}

CTreeItem* CTreeItem::NextSibling() const {
  const int index = IndexInParent();
  if (index < 0 || index + 1 >= static_cast<int>(parent_->children_.size())) return nullptr;
  return parent_->children_[index + 1].get();
}

CTreeItem* CTreeItem::PreviousSibling() const {
  const int index = IndexInParent();
  if (index <= 0) return nullptr;
  return parent_->children_[index - 1].get();
}

bool CTreeItem::IsAncestorOf(const CTreeItem* item) const {
  for (const CTreeItem* p = item ? item->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

// A sibling handle that is not found among the children leaves the position at the end, as null
// and TVI_LAST do. With TVI_SORT the new child goes after siblings of equal text, since only a
// strictly greater one stops the search.
CTreeItem* CTreeItem::InsertChild(std::unique_ptr<CTreeItem> child, HTREEITEM insertAfter) {
  child->parent_ = this;
  auto position = children_.end();
  if (insertAfter == TVI_FIRST) {
    position = children_.begin();
  } else if (insertAfter == TVI_SORT) {
    // Before the first sibling that sorts after it, as a walk of the siblings finds it.
    position = std::find_if(children_.begin(), children_.end(),
                            [&](const auto& sibling) { return CompareItemTexts(*child, *sibling) < 0; });
  } else if (insertAfter && insertAfter != TVI_LAST && insertAfter != TVI_ROOT) {
    auto sibling = std::find_if(children_.begin(), children_.end(),
                                [&](const auto& c) { return c.get() == insertAfter; });
    if (sibling != children_.end()) position = sibling + 1;
  }
  return children_.insert(position, std::move(child))->get();
}

std::unique_ptr<CTreeItem> CTreeItem::TakeChild(CTreeItem* child) {
  auto found =
      std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (found == children_.end()) return nullptr;
  // Ownership moves out first; erasing the slot while it still held the item would delete it.
  std::unique_ptr<CTreeItem> taken = std::move(*found);
  children_.erase(found);
  taken->parent_ = nullptr;
  return taken;
}

void CTreeItem::SortChildren(bool recurse, bool ascending, const TreeCompareFunc& compare, ItemParam data) {
  // Equal items keep their order in both directions, because descending tests for order > 0
  // instead of negating the ascending test.
  std::stable_sort(children_.begin(), children_.end(), [&](const auto& a, const auto& b) {
    const int order = compare ? compare(a->param, b->param, data) : CompareItemTexts(*a, *b);
    return ascending ? order < 0 : order > 0;
  });
  if (recurse)
    for (auto& child : children_) child->SortChildren(true, ascending, compare, data);
}

// The visitor must not add or remove children in the lists being walked, since that would
// invalidate the loop.
void CTreeItem::ForEachDescendant(const std::function<void(CTreeItem*)>& visit) {
  for (auto& child : children_) {
    visit(child.get());
    child->ForEachDescendant(visit);
  }
}

void CTreeItem::SetExpanded(bool expanded) {
  // Collapsing leaves TVIS_EXPANDEDONCE set, so that bit still tells that the item was open
  // before.
  if (expanded)
    state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else
    state &= ~TVIS_EXPANDED;
}

const TreeCell* CTreeItem::Cell(int column) const {
  if (column < 0 || column >= static_cast<int>(cells_.size()) || !cells_[column]) return nullptr;
  return &*cells_[column];
}

TreeCell& CTreeItem::EnsureCell(int column) {
  // Columns skipped by the growth get null slots. The column must be 0 or more.
  if (column >= static_cast<int>(cells_.size())) cells_.resize(column + 1);
  if (!cells_[column]) cells_[column] = std::make_unique<TreeCell>();
  return *cells_[column];
}

void CTreeItem::RemoveCell(int column) {
  if (column > 0 && column < static_cast<int>(cells_.size())) cells_.erase(cells_.begin() + column);
}

void CTreeItem::InsertCellSlot(int column) {
  // A column past the stored cells needs no slot, as Cell already answers null there.
  if (column > 0 && column < static_cast<int>(cells_.size())) cells_.insert(cells_.begin() + column, nullptr);
}

std::unique_ptr<CTreeItem> CTreeItem::Clone(bool withChildren) const {
  auto copy = std::make_unique<CTreeItem>();
  copy->text = text;
  copy->textCallback = textCallback;
  copy->image = image;
  copy->selectedImage = selectedImage;
  // The copy starts unselected, unfocused and without the drop mark; its row also stays at -1.
  copy->state = state & ~(TVIS_SELECTED | TVIS_FOCUSED | TVIS_DROPHILITED);
  copy->children = children;
  copy->param = param;
  copy->hidden = hidden;
  copy->disabled = disabled;
  // The constructor has already added a cell for column 0, which would push the copied ones one
  // column to the right.
  copy->cells_.clear();
  for (const auto& cell : cells_) copy->cells_.push_back(cell ? std::make_unique<TreeCell>(*cell) : nullptr);
  if (withChildren)
    for (const auto& child : children_) copy->InsertChild(child->Clone(true), TVI_LAST);
  return copy;
}

int CompareItemTexts(const CTreeItem& first, const CTreeItem& second) {
  return QString::compare(first.text, second.text, Qt::CaseInsensitive);
}
