/*
 * Lists the workspace's SMBIOS strings with a prompt sign, a name and an editable value. Filling
 * takes two passes: the nodes are first read into wrappers that rows_ owns, then a list row is
 * added for each wrapper. Edits and prompt changes are written to the node and then shown in the
 * cell, and the application's modified state is refreshed afterwards. List rows and menuItem_
 * refer to what a refill destroys, so both are cleared along with the wrappers.
 */
#include "gui/panes/SMBIOSListView.h"

#include "gui/common/AppContext.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/document/QrnDoc.h"
#include "gui/panes/SmbiosImages.h"
#include "gui/treelist/TreeListHeader.h"
#include "gui/treelist/TreeListView.h"
#include "server/typelib/ServerErrors.h"

namespace qrn::gui {
namespace {

// Header item 1 shows image 0 of the header images.
constexpr int kHeaderPromptImage = 0;

// TogglePrompt writes this text as a value and later compares the cell with it, so both uses must
// build it the same way.
QString promptQuestion(ISmbiosNode* node) {
  return formatText(loadString(IDS_ENTER_PROMPT), {textOf(node, &ISmbiosNode::get_DisplayName)});
}

}  // namespace

SMBIOSListView::SMBIOSListView(AppContext& app, QWidget* parent)
    : ListPane(app, parent),
      rowImages_(CImageList::FromBitmap(smbiosRowStrip(), kSmbiosImageSize, kSmbiosRowMaskColor)),
      headerImages_(CImageList::FromBitmap(smbiosHeaderStrip(), kSmbiosImageSize, kSmbiosHeaderMaskColor)) {}

SMBIOSListView::~SMBIOSListView() {
  // The items go before the wrappers they point at.
  RemoveAllItems();
}

void SMBIOSListView::SetupColumns() {
  try {
    RemoveColumn(0);
    ModifyExtendedStyle(0, kPaneExtendedStyle);
    ModifyTreeStyle(0, kPaneTreeStyle);
    SetItemImageList(&rowImages_, TVSIL_NORMAL);
    AddColumn(0, {QString(), 0, LVCFMT_LEFT, -1});
    AddColumn(kPromptColumn, {QString(), 26, LVCFMT_CENTER, kHeaderPromptImage});
    AddColumn(kNameColumn, {QStringLiteral("Item"), 180, LVCFMT_LEFT, -1});
    AddColumn(kValueColumn, {QStringLiteral("Value"), 180, LVCFMT_LEFT, -1});
    // The header draws its own list: the prompt sign is image 0 there.
    if (auto* header = dynamic_cast<CTreeListHeader*>(View()->header())) header->SetImages(&headerImages_);
    ApplyPaneRowHeight();
  } catch (...) {
    // The pane stays as far as it got.
  }
}

void SMBIOSListView::deleteRows() {
  // The rows point at the wrappers and menuItem_ names a row, so rows_ is cleared last.
  if (ItemCount() > 0) RemoveAllItems();
  menuItem_ = nullptr;
  rows_.clear();
}

WrapperSmbiosObj* SMBIOSListView::rowWrapper(HTREEITEM item) const {
  return RowWrapperOf<WrapperSmbiosObj>(item);
}

// Loads the wrappers only and adds no list rows. A missing document, workspace or list answers
// false with the pane already emptied.
bool SMBIOSListView::FillStrings() {
  deleteRows();
  QrnDoc* doc = document();
  if (!doc) return false;
  CComPtr<IWorkspace> workspace = doc->workspace();
  if (!workspace) return false;
  CComPtr<ISmbiosList> list;
  if (workspace->get_SmbiosList(&list) != S_OK || !list) return false;
  try {
    forEachInList<ISmbiosNode>(*list, [this](ISmbiosNode* node) {
      auto row = std::make_unique<WrapperSmbiosObj>();
      // The added reference goes to the wrapper with the node, which keeps the node alive after
      // this callback returns.
      node->AddRef();
      row->setNode(node);
      row->setHelpText(textOf(node, &ISmbiosNode::get_HelpString));
      row->choices = QStringList{textOf(node, &ISmbiosNode::get_Value)};
      rows_.push_back(std::move(row));
    });
  } catch (const ComError&) {
    // A list that fails halfway is dropped whole, so ShowStrings does not show part of it.
    rows_.clear();
    return false;
  }
  return true;
}

// Reads both changeable cells from the node. A getter's error is left to the caller, and both
// callers run this inside a try block.
void SMBIOSListView::showRowState(HTREEITEM item, ISmbiosNode* node) {
  const bool prompt = flagOf(node, &ISmbiosNode::get_Prompt);
  SetCell(item, kPromptColumn, OX_SUBITEM_TEXT | OX_SUBITEM_IMAGE, QString(),
          prompt ? kPromptImage : kBlankImage);
  SetCell(item, kValueColumn, OX_SUBITEM_TEXT, textOf(node, &ISmbiosNode::get_Value));
}

// The tree item is not needed, as the strings come from the document's workspace.
bool SMBIOSListView::ShowStrings(BaseWrapper*) {
  HideTooltip();
  if (!FillStrings()) return false;
  try {
    for (const auto& row : rows_) {
      CComPtr<ISmbiosNode> node = row->node();
      if (!node) return false;
      HTREEITEM item = AddRow(row.get());
      SetCell(item, kNameColumn, OX_SUBITEM_TEXT, textOf(node.p, &ISmbiosNode::get_DisplayName));
      showRowState(item, node);
      SetCellEditor(item, OXET_EDIT, {}, kValueColumn);
      SetCellReadOnly(item, kNameColumn);
      SetCellReadOnly(item, kPromptColumn);
      // The tree column holds nothing to edit either.
      SetCellReadOnly(item, 0);
    }
  } catch (const ComError&) {
    ShowOperationFailed();
    return false;
  }
  return true;
}

// One row without the prompt, or one that cannot be read, answers false. An empty selection
// answers true because the loop never runs.
bool SMBIOSListView::SelectionAllPrompt() const {
  try {
    for (HTREEITEM item = FirstSelectedItem(); item; item = GetRelatedItem(item, TVGN_NEXTSELECTED)) {
      const WrapperSmbiosObj* row = rowWrapper(item);
      CComPtr<ISmbiosNode> node = row ? row->node() : nullptr;
      if (!node || !flagOf(node.p, &ISmbiosNode::get_Prompt)) return false;
    }
  } catch (const ComError&) {
    return false;
  }
  return true;
}

void SMBIOSListView::TogglePrompt() {
  // Decided once before the loop, which changes the very flags this reads. With one row on and one
  // off it is false, so both end up on; the next call then finds both on and turns them off.
  const bool turnOff = SelectionAllPrompt();
  for (HTREEITEM item = FirstSelectedItem(); item; item = GetRelatedItem(item, TVGN_NEXTSELECTED)) {
    const WrapperSmbiosObj* row = rowWrapper(item);
    CComPtr<ISmbiosNode> node = row ? row->node() : nullptr;
    if (!node) break;
    try {
      const QString question = promptQuestion(node);
      if (turnOff) {
        // Only the question this pane made goes with the prompt; one the builder typed stays.
        if (GetCellText(item, kValueColumn) == question) {
          // If clearing the value fails, check throws before the flag is touched and the prompt
          // stays on.
          check(node->put_Value(toBstr(QString())));
          SetCellText(item, kValueColumn, QString());
        }
        check(node->put_Prompt(VARIANT_FALSE));
        SetCellImage(item, kBlankImage, kBlankImage, kPromptColumn);
      } else {
        SetCellImage(item, kPromptImage, kPromptImage, kPromptColumn);
        check(node->put_Prompt(VARIANT_TRUE));
        // A value of nothing but spaces counts as empty and is replaced by the question; any other
        // text is kept.
        if (textOf(node.p, &ISmbiosNode::get_Value).trimmed().isEmpty()) {
          check(node->put_Value(toBstr(question)));
          SetCellText(item, kValueColumn, question);
        }
      }
    } catch (const ComError&) {
      // The handler sits inside the loop, so a failing row gets its message and the remaining rows
      // are still processed.
      ShowOperationFailed();
    }
  }
  // Runs after failures as well, since other rows may have changed the workspace.
  app().updateModifiedFromWorkspace();
}

void SMBIOSListView::EditSelected() {
  if (HTREEITEM item = FirstSelectedItem()) BeginCellEdit(item, kValueColumn);
}

bool SMBIOSListView::OnBeginCellEdit(const TreeCellEdit& edit) {
  // This result only decides whether the status hint appears; whether the edit begins is left to
  // the base class.
  const bool canEdit = CanEditAtPoint(edit);
  try {
    const WrapperSmbiosObj* row = rowWrapper(edit.item);
    CComPtr<ISmbiosNode> node = row ? row->node() : nullptr;
    if (node) {
      const bool prompt = flagOf(node.p, &ISmbiosNode::get_Prompt);
      const QString status =
          formatText(loadString(IDS_PROVIDE_FOR), {loadString(prompt ? IDS_STRING_AS_PROMPT : IDS_STRING),
                                                   textOf(node.p, &ISmbiosNode::get_DisplayName)});
      if (canEdit && document()) app().setStatusMessage(status);
    }
  } catch (const ComError&) {
    CloseAfterError();
  }
  return ListPane::OnBeginCellEdit(edit);
}

bool SMBIOSListView::OnEndCellEdit(const TreeCellEdit& edit) {
  const WrapperSmbiosObj* row = rowWrapper(edit.item);
  CComPtr<ISmbiosNode> node = row ? row->node() : nullptr;
  if (!node) return true;
  if (edit.column != kValueColumn) return ListPane::OnEndCellEdit(edit);
  if (document()) app().setStatusMessage(loadString(IDS_DOUBLE_CLICK_TO_EDIT));
  // No text means there is nothing to store. An empty string is different: it is written to the
  // node as the new value.
  if (!edit.text) return true;
  TreeCellEdit shown = edit;
  const HRESULT hr = node->put_Value(toBstr(*edit.text));
  // A truncated value is stored although the call answers a failure code, so the modified state is
  // refreshed before the result is examined.
  app().updateModifiedFromWorkspace();
  if (FAILED(hr)) {
    const bool cut = hr == QRN_E_SMBIOS_VALUE_TRUNCATED || hr == QRN_E_SMBIOS_PROMPT_TRUNCATED;
    ShowErrorText(loadString(cut ? IDS_VALUE_TRUNCATED : IDS_OPERATION_FAILED));
    // The cell shows what the model holds, not what was typed.
    try {
      shown.text = textOf(node.p, &ISmbiosNode::get_Value);
      // After a cut only the value text needs correcting; after any other failure the prompt sign
      // is read again too.
      if (!cut) showRowState(edit.item, node);
    } catch (const ComError&) {
      ShowOperationFailed();
      shown.text.reset();
    }
  }
  // No value is refused for good: one stored cut ends the edit showing what the model holds.
  return ListPane::OnEndCellEdit(shown);
}

void SMBIOSListView::OnLButtonDblClk(Qt::KeyboardModifiers, const QPoint& point) {
  // A double click on any column of a row opens that row's value.
  if (HTREEITEM item = ItemAtPoint(point)) BeginCellEdit(item, kValueColumn);
}

std::optional<QString> SMBIOSListView::GetTipText(const QPoint& point) const {
  const WrapperSmbiosObj* row = rowWrapper(ItemAtPoint(point));
  if (!row) return std::nullopt;
  return row->helpText();
}

QList<PaneMenuEntry> SMBIOSListView::BuildContextMenu(const QPoint& point) {
  // Cleared first, so a click beside the rows leaves no item from an earlier menu behind.
  menuItem_ = nullptr;
  HTREEITEM item = ItemAtPoint(point);
  const WrapperSmbiosObj* row = rowWrapper(item);
  if (!row || !row->node()) return {};
  menuItem_ = item;
  return {PaneMenuEntry{kPromptCommand, QStringLiteral("Prompt"), true, SelectionAllPrompt()},
          PaneMenuEntry{kEditValueCommand, QStringLiteral("Edit Value"), SelectedCount() <= 1, false}};
}

// Prompt acts on the whole selection, Edit Value on the row the menu was opened over. A refill in
// between clears menuItem_, and the wrapper test then keeps an edit from starting.
void SMBIOSListView::RunContextCommand(int command) {
  if (command == kPromptCommand) {
    TogglePrompt();
  } else if (command == kEditValueCommand && rowWrapper(menuItem_)) {
    BeginCellEdit(menuItem_, kValueColumn);
  }
}

}  // namespace qrn::gui
