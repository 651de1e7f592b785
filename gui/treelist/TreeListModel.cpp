/*
 * Keeps the item tree and presents it to Qt as a flat list, in which rows_ holds the items that
 * have a row, in display order. Changes to the tree are made first; SyncRows then compares the
 * rows the tree calls for with rows_ and announces the difference. Appending at the end and
 * sorting take their own ways. Two records must stay in step with the tree: live_, by which
 * handles are checked, and each shown item's row, which RowOf reads instead of searching.
 */
#include "gui/treelist/TreeListModel.h"

#include <algorithm>

CTreeListModel::CTreeListModel(QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<CTreeItem>()) {
  // ShouldHaveRow tests each ancestor up to and including the root, so a collapsed root would keep
  // appended items from getting a row.
  root_->SetExpanded(true);
}

CTreeListModel::~CTreeListModel() = default;

// Looks the pointer up without following it, so a handle to a deleted item can be tested.
// lastLive_ saves the lookup when the same handle is asked for again; it must be cleared whenever
// items leave live_, or a deleted handle would still pass.
bool CTreeListModel::IsItem(HTREEITEM handle) const {
  if (!handle) return false;
  if (handle == lastLive_) return true;
  if (live_.count(handle) == 0) return false;
  lastLive_ = handle;
  return true;
}

// Null and TVI_ROOT both mean the root; a handle that is not live gives null, on which Insert adds
// nothing.
CTreeItem* CTreeListModel::ResolveParent(HTREEITEM handle) const {
  if (!handle || handle == TVI_ROOT) return root_.get();
  return IsItem(handle) ? handle : nullptr;
}

HTREEITEM CTreeListModel::Insert(const TreeInsertItem& insert) {
  CTreeItem* parent = ResolveParent(insert.parent);
  if (!parent) return nullptr;
  auto fresh = std::make_unique<CTreeItem>();
  const TreeItemFields& f = insert.item;
  if (f.mask & TVIF_TEXT) {
    fresh->text = f.text;
    fresh->textCallback = f.textCallback;
  }
  if (f.mask & TVIF_IMAGE) fresh->image = f.image;
  if (f.mask & TVIF_SELECTEDIMAGE) fresh->selectedImage = f.selectedImage;
  // The row owns selection and focus; the expanded bits follow the tree.
  if (f.mask & TVIF_STATE) fresh->state = f.state & f.stateMask & ~(TVIS_SELECTED | TVIS_FOCUSED);
  if (f.mask & TVIF_PARAM) fresh->param = f.param;
  if (f.mask & TVIF_CHILDREN) fresh->children = f.children;
  HTREEITEM insertAfter = insert.insertAfter;
  // A sibling that is not live or stands under another parent cannot fix the position, so the item
  // goes last. The TVI_ markers are not items and must be let through before IsItem is asked.
  if (insertAfter && insertAfter != TVI_FIRST && insertAfter != TVI_LAST && insertAfter != TVI_SORT &&
      (!IsItem(insertAfter) || insertAfter->Parent() != parent))
    insertAfter = TVI_LAST;
  CTreeItem* item = parent->InsertChild(std::move(fresh), insertAfter);
  live_.insert(item);
  ++itemCount_;
  const bool hadChildren = parent->children != 0;
  parent->children = 1;
  // Filling a list appends row after row: that needs no walk of the whole tree.
  if (!IsLastInDisplayOrder(item))
    SyncRows();
  else if (ShouldHaveRow(item))
    AppendRow(item);
  // The parent's own row is redrawn when it gains its first child; the root has no row.
  if (!hadChildren && parent != root_.get()) ItemChanged(parent);
  return item;
}

// Takes away the rows of the item and its subtree by hiding it for one SyncRows. Afterwards the
// tree calls for those rows again, so the caller must detach the item before the next SyncRows,
// which would otherwise bring them back.
void CTreeListModel::DropRowsOf(CTreeItem* item) {
  const bool wasHidden = item->hidden;
  item->hidden = true;
  SyncRows();
  item->hidden = wasHidden;
}

void CTreeListModel::Forget(CTreeItem* item) {
  lastLive_ = nullptr;
  item->ForEachDescendant([&](CTreeItem* d) { live_.erase(d); });
  live_.erase(item);
}

int CTreeListModel::SubtreeSize(CTreeItem* item) const {
  int size = 1;
  item->ForEachDescendant([&](CTreeItem*) { ++size; });
  return size;
}

void CTreeListModel::Remove(CTreeItem* item) {
  if (!IsItem(item)) return;
  if (item == root_.get()) return RemoveAll();
  CTreeItem* parent = item->Parent();
  // Rows go first, so no row ever shows a deleted item.
  DropRowsOf(item);
  emit itemDeleting(item, item->param);
  // Listeners hear of the item first and then of its descendants, while all of them still exist
  // and can be read.
  item->ForEachDescendant([&](CTreeItem* d) { emit itemDeleting(d, d->param); });
  // Counted while the subtree is whole, and taken off itemCount_ once it is detached.
  const int removed = SubtreeSize(item);
  Forget(item);
  // Holding the subtree here keeps it in memory until the method returns, after the parent has
  // been updated.
  std::unique_ptr<CTreeItem> gone = parent->TakeChild(item);
  itemCount_ -= removed;
  if (!parent->HasChildItems()) {
    parent->children = 0;
    if (parent != root_.get()) {
      // An item left without children loses its expanded bits, so it does not count as open when
      // it next gets a child. The root is left out because it has to stay expanded.
      parent->state &= ~(TVIS_EXPANDED | TVIS_EXPANDEDONCE);
      ItemChanged(parent);
    }
  }
}

void CTreeListModel::RemoveAll() {
  // One signal with the root stands for all items. It goes out before the reset, while the items
  // can still be read.
  emit itemDeleting(root_.get(), 0);
  beginResetModel();
  rows_.clear();
  live_.clear();
  lastLive_ = nullptr;
  root_->DeleteChildren();
  root_->children = 0;
  itemCount_ = 0;
  endResetModel();
}

HTREEITEM CTreeListModel::MoveItem(CTreeItem* item, CTreeItem* newParent, HTREEITEM insertAfter, bool copy) {
  // An item cannot go under itself or one of its descendants: a move would cut the branch off from
  // the root. Copies are refused in the same cases.
  if (!IsItem(item) || !newParent || newParent == item || item->IsAncestorOf(newParent)) return nullptr;
  if (insertAfter && insertAfter != TVI_FIRST && insertAfter != TVI_LAST && insertAfter != TVI_SORT &&
      (!IsItem(insertAfter) || insertAfter->Parent() != newParent || insertAfter == item))
    insertAfter = TVI_LAST;
  std::unique_ptr<CTreeItem> moving;
  if (copy) {
    moving = item->Clone(true);
    // Only a copy adds to the count, by the size of the cloned subtree; a move leaves it as it
    // was.
    itemCount_ += SubtreeSize(moving.get());
  } else {
    DropRowsOf(item);
    CTreeItem* oldParent = item->Parent();
    moving = oldParent->TakeChild(item);
    if (!oldParent->HasChildItems()) oldParent->children = 0;
  }
  CTreeItem* placed = newParent->InsertChild(std::move(moving), insertAfter);
  live_.insert(placed);
  // The clones of a copied subtree are new handles and must be live before IsItem accepts them.
  placed->ForEachDescendant([&](CTreeItem* d) { live_.insert(d); });
  newParent->children = 1;
  SyncRows();
  AllRowsChanged();
  return placed;
}

void CTreeListModel::SortChildren(CTreeItem* item, bool recurse, bool ascending,
                                  const TreeCompareFunc& compare, ItemParam data) {
  item->SortChildren(recurse, ascending, compare, data);
  // Sorting reorders rows; the selection follows the rows, not the items.
  std::vector<CTreeItem*> wanted = WantedRows();
  // Sorting below a collapsed item changes no rows, and then no signal is sent.
  if (wanted != rows_) {
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<CTreeItem*> itemsBefore;
    // The items must be noted before rows_ is replaced, since an index knows only its row. With A
    // in row 0 and B in row 1 swapped by the sort, an index on B moves to row 0, so persistent
    // indexes stay with their items.
    for (const QModelIndex& i : before) itemsBefore.push_back(ItemAtRow(i.row()));
    rows_ = wanted;
    RenumberRows(0);
    QModelIndexList after;
    for (size_t i = 0; i < itemsBefore.size(); ++i) {
      const int row = RowOf(itemsBefore[i]);
      after.push_back(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
  }
}

void CTreeListModel::SetExpanded(CTreeItem* item, bool expanded) {
  item->SetExpanded(expanded);
  SyncRows();
  // SyncRows deals only with rows that come or go, so the item's own row needs its own redraw.
  ItemChanged(item);
}

void CTreeListModel::SetHidden(CTreeItem* item, bool hidden) {
  if (item->hidden == hidden) return;
  item->hidden = hidden;
  SyncRows();
}

QString CTreeListModel::ItemText(const CTreeItem* item) const {
  // The callback is asked on each read and nothing is stored. Without a callback set, the item's
  // stored text is used.
  if (item->textCallback && textCallback_) return textCallback_(const_cast<CTreeItem*>(item));
  return item->text;
}

QString CTreeListModel::CellText(const CTreeItem* item, int column) const {
  if (column == 0) return ItemText(item);
  const TreeCell* cell = item->Cell(column);
  return cell ? cell->text : QString();
}

CTreeItem* CTreeListModel::ItemAtRow(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return rows_[row];
}

int CTreeListModel::RowOf(const CTreeItem* item) const { return item ? item->row : -1; }

void CTreeListModel::ItemChanged(const CTreeItem* item) {
  const int row = RowOf(item);
  // Without columns there is no valid index to name in the signal.
  if (row >= 0 && !columns_.empty()) emit dataChanged(index(row, 0), index(row, ColumnCount() - 1));
}

void CTreeListModel::AllRowsChanged() {
  if (!rows_.empty() && !columns_.empty())
    emit dataChanged(index(0, 0), index(RowCountOfList() - 1, ColumnCount() - 1));
}

bool CTreeListModel::ShouldHaveRow(const CTreeItem* item) const {
  if (item->hidden) return false;
  for (const CTreeItem* p = item->Parent(); p; p = p->Parent())
    if (!p->IsExpanded()) return false;
  return true;
}

// True if the item and each of its ancestors below the root is its parent's last child. With A and
// B under the root, a new child of A gives false even if B is hidden; Insert then takes the slower
// SyncRows. The item must already be in the tree, as the loop climbs until it meets the root.
bool CTreeListModel::IsLastInDisplayOrder(const CTreeItem* item) const {
  for (const CTreeItem* p = item; p != root_.get(); p = p->Parent())
    if (p->Parent()->Children().back().get() != p) return false;
  return true;
}

std::vector<CTreeItem*> CTreeListModel::WantedRows() const {
  std::vector<CTreeItem*> wanted;
  wanted.reserve(live_.size());
  // A hidden or collapsed item's subtree has no rows, so the walk skips it.
  std::function<void(CTreeItem*)> walk = [&](CTreeItem* parent) {
    for (const auto& child : parent->Children()) {
      if (child->hidden) continue;
      wanted.push_back(child.get());
      if (child->IsExpanded()) walk(child.get());
    }
  };
  walk(root_.get());
  return wanted;
}

// Keeps the equal rows at both ends and replaces what lies between. From A B C D to A X D, prefix
// and suffix are 1, so rows 1 to 2 are removed and one row is inserted at 1. Rows that merely
// change order in that stretch are also removed and inserted, which invalidates persistent indexes
// on them; SortChildren keeps those by a layout change instead.
void CTreeListModel::SyncRows() {
  std::vector<CTreeItem*> wanted = WantedRows();
  const size_t oldSize = rows_.size(), newSize = wanted.size();
  size_t prefix = 0;
  while (prefix < oldSize && prefix < newSize && rows_[prefix] == wanted[prefix]) ++prefix;
  size_t suffix = 0;
  // The suffix may not reach into the prefix: for two equal lists it would count the same rows
  // twice, and the unsigned differences below would wrap.
  while (suffix < oldSize - prefix && suffix < newSize - prefix &&
         rows_[oldSize - 1 - suffix] == wanted[newSize - 1 - suffix])
    ++suffix;
  const size_t removed = oldSize - prefix - suffix, added = newSize - prefix - suffix;
  if (removed > 0) {
    beginRemoveRows(QModelIndex(), static_cast<int>(prefix), static_cast<int>(prefix + removed - 1));
    // This writes to the items losing their rows, so they must still exist; Remove therefore drops
    // rows before it frees anything.
    for (size_t row = prefix; row < prefix + removed; ++row) rows_[row]->row = -1;
    rows_.erase(rows_.begin() + prefix, rows_.begin() + prefix + removed);
    // Numbers must be right before the end call, because views may read rows as soon as it
    // signals.
    RenumberRows(prefix);
    endRemoveRows();
  }
  if (added > 0) {
    beginInsertRows(QModelIndex(), static_cast<int>(prefix), static_cast<int>(prefix + added - 1));
    rows_.insert(rows_.begin() + prefix, wanted.begin() + prefix, wanted.begin() + prefix + added);
    RenumberRows(prefix);
    endInsertRows();
  }
}

// The item must come after all present rows in display order, which Insert checks first; no other
// row then needs a new number.
void CTreeListModel::AppendRow(CTreeItem* item) {
  const int row = RowCountOfList();
  beginInsertRows(QModelIndex(), row, row);
  rows_.push_back(item);
  item->row = row;
  endInsertRows();
}

void CTreeListModel::RenumberRows(size_t first) {
  for (size_t row = first; row < rows_.size(); ++row) rows_[row]->row = static_cast<int>(row);
}

int CTreeListModel::InsertColumn(int index, const TreeListColumn& column) {
  const int count = ColumnCount();
  // Column 0 carries the tree and stays first.
  index = count == 0 ? 0 : std::clamp(index, 1, count);
  beginInsertColumns(QModelIndex(), index, index);
  columns_.insert(columns_.begin() + index, column);
  if (index > 0) {
    root_->InsertCellSlot(index);
    // Items address their cells by column number, so they are adjusted before endInsertColumns
    // lets views read them.
    root_->ForEachDescendant([&](CTreeItem* d) { d->InsertCellSlot(index); });
  }
  endInsertColumns();
  return index;
}

void CTreeListModel::RemoveColumn(int index) {
  if (index < 0 || index >= ColumnCount()) return;
  beginRemoveColumns(QModelIndex(), index, index);
  columns_.erase(columns_.begin() + index);
  root_->ForEachDescendant([&](CTreeItem* d) { d->RemoveCell(index); });
  endRemoveColumns();
}

void CTreeListModel::SetColumn(int index, const TreeListColumn& column) {
  if (index < 0 || index >= ColumnCount()) return;
  columns_[index] = column;
  emit headerDataChanged(Qt::Horizontal, index, index);
}

// A valid parent gives no index, because rows have no children in this flat list; the tree shows
// only in the order of the rows and in the items themselves.
QModelIndex CTreeListModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || row >= RowCountOfList() || column < 0 || column >= ColumnCount())
    return QModelIndex();
  return createIndex(row, column, rows_[row]);
}

QModelIndex CTreeListModel::parent(const QModelIndex&) const { return QModelIndex(); }

int CTreeListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : RowCountOfList();
}

int CTreeListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount();
}

QVariant CTreeListModel::data(const QModelIndex& index, int role) const {
  const CTreeItem* item = index.isValid() ? ItemAtRow(index.row()) : nullptr;
  if (!item) return QVariant();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return CellText(item, index.column());
    case ItemRole:
      // Hands out the item's address as an integer, which a reader must cast back to use as a
      // handle.
      return QVariant::fromValue(reinterpret_cast<quintptr>(item));
    default:
      return QVariant();
  }
}

QVariant CTreeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount()) return QVariant();
  const TreeListColumn& column = columns_[section];
  if (role == Qt::DisplayRole) return column.text;
  if (role == Qt::TextAlignmentRole) {
    const Qt::Alignment horizontal = column.format == LVCFMT_RIGHT    ? Qt::AlignRight
                                     : column.format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                      : Qt::AlignLeft;
    return QVariant::fromValue(int(horizontal | Qt::AlignVCenter));
  }
  return QVariant();
}

Qt::ItemFlags CTreeListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Disabled items stay selectable; the control refuses their edits itself.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
