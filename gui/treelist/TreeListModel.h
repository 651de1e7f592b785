#pragma once
// The items of the tree-list control and its rows: a row exists exactly for an
// item that is not hidden and whose ancestors are all expanded, in depth-first
// order. Rows hold only their item; everything shown is read from the items.

#include <QAbstractItemModel>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "gui/treelist/TreeItem.h"
#include "gui/treelist/TreeListTypes.h"

class CTreeListModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  // The item of a row (role of every index of the row).
  static constexpr int ItemRole = Qt::UserRole + 1;

  explicit CTreeListModel(QObject* parent = nullptr);
  ~CTreeListModel() override;

  // Items.
  CTreeItem* Root() const { return root_.get(); }
  bool IsItem(HTREEITEM handle) const;               // a live item other than the root
  CTreeItem* ResolveParent(HTREEITEM handle) const;  // null and TVI_ROOT give the root
  int ItemCount() const { return itemCount_; }
  HTREEITEM Insert(const TreeInsertItem& insert);
  // Deletes the item with its subtree; each deleted item is announced first.
  void Remove(CTreeItem* item);
  // Deletes every item; announced once with the root's handle.
  void RemoveAll();
  // Moves or copies an item with its subtree under a new parent.
  HTREEITEM MoveItem(CTreeItem* item, CTreeItem* newParent, HTREEITEM insertAfter, bool copy);
  void SortChildren(CTreeItem* item, bool recurse, bool ascending, const TreeCompareFunc& compare,
                    ItemParam data);
  void SetExpanded(CTreeItem* item, bool expanded);
  void SetHidden(CTreeItem* item, bool hidden);
  // Column-0 text, asking the text callback when the item has one.
  QString ItemText(const CTreeItem* item) const;
  QString CellText(const CTreeItem* item, int column) const;
  void SetTextCallback(std::function<QString(HTREEITEM)> callback) { textCallback_ = std::move(callback); }

  // Rows.
  int RowCountOfList() const { return static_cast<int>(rows_.size()); }
  CTreeItem* ItemAtRow(int row) const;
  int RowOf(const CTreeItem* item) const;  // a live item or the root; -1 without a row
  bool HasRow(const CTreeItem* item) const { return RowOf(item) >= 0; }
  // Announces a change of one item: only its row is drawn again.
  void ItemChanged(const CTreeItem* item);
  void AllRowsChanged();

  // Columns.
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  const TreeListColumn& Column(int index) const { return columns_[index]; }
  int InsertColumn(int index, const TreeListColumn& column);
  void RemoveColumn(int index);
  void SetColumn(int index, const TreeListColumn& column);

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // Sent for each item before it is deleted (the root's handle once when all go).
  void itemDeleting(HTREEITEM item, ItemParam param);

 private:
  bool ShouldHaveRow(const CTreeItem* item) const;
  // No item follows it in display order: its row, if any, is the last one.
  bool IsLastInDisplayOrder(const CTreeItem* item) const;
  std::vector<CTreeItem*> WantedRows() const;
  // Brings the rows in line with the tree, announcing the changed block.
  void SyncRows();
  // Adds the row of an item that comes after every row.
  void AppendRow(CTreeItem* item);
  // Numbers the rows from `first` on again: rows are looked up per item far more often than they change.
  void RenumberRows(size_t first);
  void Forget(CTreeItem* item);
  void DropRowsOf(CTreeItem* item);  // removes the rows of the item's subtree
  int SubtreeSize(CTreeItem* item) const;

  std::unique_ptr<CTreeItem> root_;
  std::unordered_set<const CTreeItem*> live_;
  // The handle found live last: one item is asked about several times in a row.
  mutable const CTreeItem* lastLive_ = nullptr;
  std::vector<CTreeItem*> rows_;
  std::vector<TreeListColumn> columns_;
  int itemCount_ = 0;
  std::function<QString(HTREEITEM)> textCallback_;
};
