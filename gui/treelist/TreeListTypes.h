#pragma once
// Handles, style bits, masks and the small description records of the tree-list
// control. The numeric values are the control's own, so pane code and stored
// style words keep their meaning.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "platform/Types.h"

class CTreeItem;

// An item is addressed by the item object itself; the special values below are
// never dereferenced.
using HTREEITEM = CTreeItem*;
// Caller-owned item data (the panes keep their row wrappers here).
using ItemParam = std::uintptr_t;

inline HTREEITEM SpecialTreeHandle(std::uintptr_t value) { return reinterpret_cast<HTREEITEM>(value); }
inline const HTREEITEM TVI_ROOT = SpecialTreeHandle(0xFFFF0000u);
inline const HTREEITEM TVI_FIRST = SpecialTreeHandle(0xFFFF0001u);
inline const HTREEITEM TVI_LAST = SpecialTreeHandle(0xFFFF0002u);
inline const HTREEITEM TVI_SORT = SpecialTreeHandle(0xFFFF0003u);

// Tree style word (low word).
constexpr DWORD TVS_HASBUTTONS = 0x01;
constexpr DWORD TVS_HASLINES = 0x02;
constexpr DWORD TVS_LINESATROOT = 0x04;
constexpr DWORD TVS_EDITLABELS = 0x08;
constexpr DWORD TVS_SHOWSELALWAYS = 0x20;
constexpr DWORD TVS_SINGLEEXPAND = 0x400;

// Extended style word.
constexpr DWORD TVOXS_MULTISEL = 0x00080000;
constexpr DWORD TVOXS_COLUMNHDR = 0x00100000;
constexpr DWORD TVOXS_FULLROWSEL = 0x00200000;
constexpr DWORD TVOXS_HGRID = 0x00400000;
constexpr DWORD TVOXS_VGRID = 0x00800000;
constexpr DWORD TVOXS_HGRID_WHOLE = 0x01000000;
constexpr DWORD TVOXS_ROWSEL = 0x02000000;
constexpr DWORD TVOXS_NOSCROLL = 0x04000000;
constexpr DWORD TVOXS_NOSORTHEADER = 0x08000000;
constexpr DWORD TVOXS_SHAREIMAGELISTS = 0x10000000;
constexpr DWORD TVOXS_ITEMTIPS = 0x20000000;

// Item description mask.
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

// Item state bits.
constexpr UINT TVIS_FOCUSED = 0x0001;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;

// Callback values of the item text, images and children flag.
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_CHILDRENCALLBACK = -1;

// SetCell mask.
constexpr UINT OX_SUBITEM_IMAGE = 0x01;
constexpr UINT OX_SUBITEM_FONT = 0x02;
constexpr UINT OX_SUBITEM_COLOR = 0x04;
constexpr UINT OX_SUBITEM_TEXT = 0x08;

// Editor kinds of a cell.
constexpr int OXET_EDIT = 0;
constexpr int OXET_COMBO = 1;
constexpr int OXET_CALENDAR = 2;
constexpr int OXET_NOEDIT = 3;

// ExpandItem codes.
constexpr UINT TVE_COLLAPSE = 1;
constexpr UINT TVE_EXPAND = 2;
constexpr UINT TVE_TOGGLE = 3;

// GetRelatedItem relations.
constexpr UINT TVGN_ROOT = 0;
constexpr UINT TVGN_NEXT = 1;
constexpr UINT TVGN_PREVIOUS = 2;
constexpr UINT TVGN_PARENT = 3;
constexpr UINT TVGN_CHILD = 4;
constexpr UINT TVGN_FIRSTVISIBLE = 5;
constexpr UINT TVGN_NEXTVISIBLE = 6;
constexpr UINT TVGN_PREVIOUSVISIBLE = 7;
constexpr UINT TVGN_DROPHILITE = 8;
constexpr UINT TVGN_CARET = 9;
constexpr UINT TVGN_FIRSTSELECTED = 48;
constexpr UINT TVGN_NEXTSELECTED = 49;

// Hit-test flags.
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

// Image list kinds of SetItemImageList.
constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;

// Column format (alignment).
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

// A list column: title, width, alignment and an optional header image.
struct TreeListColumn {
  QString text;
  int width = 100;
  int format = LVCFMT_LEFT;
  int image = -1;
};

// The item fields of an insert or set; only the masked ones count.
struct TreeItemFields {
  UINT mask = 0;
  QString text;
  bool textCallback = false;  // the text is asked for on every read
  int image = 0;
  int selectedImage = 0;
  UINT state = 0;
  UINT stateMask = 0;
  ItemParam param = 0;
  int children = 0;
};

// An insert description: parent (null means the root), insert position
// (TVI_FIRST, TVI_LAST, TVI_SORT or a sibling) and the item's fields.
struct TreeInsertItem {
  HTREEITEM parent = nullptr;
  HTREEITEM insertAfter = TVI_LAST;
  TreeItemFields item;
};

// Hit-test description: the point in, the flags and the item out.
struct TreeHitTestInfo {
  QPoint pt;
  UINT flags = 0;
  HTREEITEM item = nullptr;
};

// A begin- or end-edit notification. The text is empty (nullopt) when an edit
// ended cancelled; row and column name the cell. A choice list's edit also
// names the place of the picked entry among the cell's choice strings (-1 for
// another editor, or none picked), since two entries may show the same text.
struct TreeCellEdit {
  HTREEITEM item = nullptr;
  int row = -1;
  int column = -1;
  std::optional<QString> text;
  int choice = -1;
};

// What ending an open edit from outside does with an editor whose text the end
// step refused: it stays open on the text, or closes with the text dropped.
enum class RefusedEdit { KeepOpen, Close };

// What an item tip shows for a cell.
struct TreeItemTipInfo {
  QString text;
  QFont font;
  QColor color;
  QRect rect;  // the text rectangle, client coordinates of the view
  int format = LVCFMT_LEFT;
};
