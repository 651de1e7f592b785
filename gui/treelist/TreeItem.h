#pragma once
// An item of the tree-list control with its cells and children. Items are made
// and deleted by the control's model; the caller's item data is never owned.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gui/treelist/TreeCell.h"
#include "gui/treelist/TreeListTypes.h"

// Sort order of children: negative when the first belongs before the second.
using TreeCompareFunc = std::function<int(ItemParam first, ItemParam second, ItemParam data)>;

class CTreeItem {
 public:
  CTreeItem();

  CTreeItem* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<CTreeItem>>& Children() const { return children_; }
  bool HasChildItems() const { return !children_.empty(); }
  int Level() const;
  int IndexInParent() const;
  CTreeItem* NextSibling() const;
  CTreeItem* PreviousSibling() const;
  bool IsAncestorOf(const CTreeItem* item) const;

  // Links a child: first, last, after a sibling or sorted by text; null
  // position means last. Answers the child.
  CTreeItem* InsertChild(std::unique_ptr<CTreeItem> child, HTREEITEM insertAfter);
  std::unique_ptr<CTreeItem> TakeChild(CTreeItem* child);
  // Deletes every child with its subtree at once.
  void DeleteChildren() { children_.clear(); }
  void SortChildren(bool recurse, bool ascending, const TreeCompareFunc& compare, ItemParam data);

  // Depth-first walk of the subtree below this item (this item excluded).
  void ForEachDescendant(const std::function<void(CTreeItem*)>& visit);

  // Column-0 fields.
  QString text;
  bool textCallback = false;
  int image = 0;
  int selectedImage = 0;
  UINT state = 0;  // selected and focused come from the row when there is one
  int children = 0;
  ItemParam param = 0;
  bool hidden = false;
  bool disabled = false;
  // Kept by the model: the item's row, -1 while it has none.
  int row = -1;

  bool IsExpanded() const { return (state & TVIS_EXPANDED) != 0; }
  void SetExpanded(bool expanded);

  // Cells: column 0 always exists; a column above 0 only once it had content.
  const TreeCell* Cell(int column) const;
  TreeCell& EnsureCell(int column);
  void RemoveCell(int column);
  void InsertCellSlot(int column);

  // A copy of the item with its cells, children included when asked.
  std::unique_ptr<CTreeItem> Clone(bool withChildren) const;

 private:
  CTreeItem* parent_ = nullptr;
  std::vector<std::unique_ptr<CTreeItem>> children_;
  std::vector<std::unique_ptr<TreeCell>> cells_;  // null: the cell never had content
};

// The order used by TVI_SORT and by sorting without a callback: column-0 text,
// case-insensitive.
int CompareItemTexts(const CTreeItem& first, const CTreeItem& second);
