/*
 * Shows the settings of one group as rows whose value can be changed and whose lock and hide flags
 * can be switched. ShowGroup has FillSettings read the whole group into rows_, then adds a row for
 * each wrapper and fills its cells through ShowRow. The rows refer to wrappers that rows_ owns, so
 * rows must go before wrappers. An edit starts in OnBeginCellEdit and ends in OnEndCellEdit, which
 * hands the picked choice to the model or repaints the row from it. Failed model calls surface as
 * ComError, which the entry points here catch.
 */
#include "gui/panes/CMOSListView.h"

#include <QCheckBox>
#include <exception>

#include "gui/common/AppContext.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/dialogs/WarningDialog.h"
#include "gui/document/QrnDoc.h"
#include "gui/panes/CMOSListViewArt.h"
#include "gui/panes/WorkspaceDefaults.h"

namespace qrn::gui {
namespace {

// A star marks the default choice, so a default named "Auto" reads "Auto*". The combo entries, the
// value cell and the comparison in ApplyChoiceEdit all use this text and must keep agreeing on it.
QString choiceText(IChoiceNode& choice) {
  CComBSTR name;
  check(choice.get_Name(&name));
  VARIANT_BOOL isDefault = VARIANT_FALSE;
  check(choice.get_Default(&isDefault));
  const QString text = toQString(name);
  return isDefault ? text + QLatin1Char('*') : text;
}

// A name that starts with white space is shown after exactly five spaces.
QString shownName(const QString& name) {
  if (name.isEmpty() || !name.front().isSpace()) return name;
  qsizetype start = 0;
  while (start < name.size() && name[start].isSpace()) ++start;
  return QStringLiteral("     ") + name.mid(start);
}

// The getter comes as a member pointer, so that the lock and hide paths can share one body and
// pick the property at run time. A failed call throws through check.
bool flag(ISettingNode& setting, HRESULT (ISettingNode::*getter)(VARIANT_BOOL*)) {
  VARIANT_BOOL value = VARIANT_FALSE;
  check((setting.*getter)(&value));
  return value != VARIANT_FALSE;
}

}  // namespace

CMOSListView::CMOSListView(AppContext& app, QWidget* parent) : ListPane(app, parent) {}

CMOSListView::~CMOSListView() { DeleteRows(); }

void CMOSListView::SetupColumns() {
  try {
    // Clearing first lets set-up run again without adding the columns twice.
    RemoveAllColumnsAndItems();
    MakeBoldFont();
    ModifyExtendedStyle(0, kPaneExtendedStyle);
    ModifyTreeStyle(0, kPaneTreeStyle);
    rowImages_ = CImageList::FromBitmap(setupRowBitmap(), kSetupImageSize, kSetupRowMask);
    headerImages_ = CImageList::FromBitmap(setupHeaderBitmap(), kSetupImageSize, kSetupHeaderMask);
    // The control's header draws from the row images, whose padlocks are the header strip's.
    SetItemImageList(&rowImages_, TVSIL_NORMAL);
    AddColumn(0, TreeListColumn{QString(), 0, LVCFMT_LEFT, -1});
    AddColumn(1, TreeListColumn{QString(), 26, LVCFMT_CENTER, -1});
    AddColumn(kLockColumn, TreeListColumn{QString(), 26, LVCFMT_CENTER, kSetupImageLocked});
    AddColumn(kHideColumn, TreeListColumn{QString(), 26, LVCFMT_CENTER, kSetupImageHidden});
    AddColumn(kItemColumn, TreeListColumn{QStringLiteral("Item"), 180, LVCFMT_LEFT, -1});
    AddColumn(kValueColumn, TreeListColumn{QStringLiteral("Value"), 180, LVCFMT_LEFT, -1});
    ApplyPaneRowHeight();
  } catch (const std::exception&) {
    // Set-up asks the server nothing, so only memory can run out: the pane stays as far as it got.
  }
}

void CMOSListView::DeleteRows() {
  // The remembered item would outlive its row, so it is dropped first. The rows go before rows_ is
  // cleared because RowWrapperOf reaches a wrapper through its row.
  contextItem_ = nullptr;
  if (ItemCount() > 0) RemoveAllItems();
  rows_.clear();
}

CComPtr<ISettingNode> CMOSListView::SettingOf(HTREEITEM item) const {
  const WrapperCmosObj* wrapper = RowWrapperOf<WrapperCmosObj>(item);
  return wrapper ? wrapper->node() : nullptr;
}

bool CMOSListView::FillSettings(WrapperCmosMenuItem* group) {
  DeleteRows();
  // A null group gives false without a message, while a group without settings is a success with
  // no rows. Either way the old rows are already gone.
  if (!group) return false;
  try {
    CComPtr<IGroupNode> node = group->node();
    checkPointer(node.p);
    VARIANT_BOOL hasSettings = VARIANT_FALSE;
    check(node->get_HasSettings(&hasSettings));
    if (!hasSettings) return true;
    CComPtr<ISettingList> settings;
    check(node->get_SettingList(&settings));
    checkPointer(settings.p);
    forEachInList<ISettingNode>(*settings, [this](ISettingNode* setting) {
      auto wrapper = std::make_unique<WrapperCmosObj>();
      // This reference is for the wrapper, which keeps the node after the loop has moved on.
      setting->AddRef();
      wrapper->setNode(setting);
      CComBSTR help;
      check(setting->get_HelpString(&help));
      wrapper->setHelpText(toQString(help));
      CComPtr<IChoiceList> choices;
      check(setting->get_ChoiceList(&choices));
      // The texts are appended in list order, because ApplyChoiceEdit finds the picked choice by
      // its place. A setting without a list leaves choices empty.
      if (choices)
        forEachInList<IChoiceNode>(
            *choices, [&](IChoiceNode* choice) { wrapper->choices.append(choiceText(*choice)); });
      rows_.push_back(std::move(wrapper));
    });
    return true;
  } catch (const ComError&) {
    // A failure part way drops the wrappers read so far, so no half-read group is shown. No row
    // refers to them yet, since ShowGroup adds rows only after this method succeeds.
    rows_.clear();
    ShowOperationFailed();
    return false;
  }
}

bool CMOSListView::ShowGroup(WrapperCmosMenuItem* group) {
  HideTooltip();
  if (!FillSettings(group)) return false;
  for (const auto& wrapper : rows_) {
    const HTREEITEM item = AddRow(wrapper.get());
    // Failures are caught row by row: a setting that cannot be read brings a message, and the
    // remaining rows are still filled.
    try {
      CComPtr<ISettingNode> setting = wrapper->node();
      ShowRow(item, *checkPointer(setting.p));
    } catch (const ComError&) {
      ShowOperationFailed();
    }
  }
  return true;
}

void CMOSListView::ShowRow(HTREEITEM item, ISettingNode& setting) {
  const WrapperCmosObj* wrapper = RowWrapperOf<WrapperCmosObj>(item);
  SetCellImage(item, flag(setting, &ISettingNode::get_Locked) ? kSetupImageLocked : -1, -1, kLockColumn);
  SetCellImage(item, flag(setting, &ISettingNode::get_Hidden) ? kSetupImageHidden : -1, -1, kHideColumn);
  CComBSTR name;
  check(setting.get_Name(&name));
  SetCellText(item, kItemColumn, shownName(toQString(name)));
  CComPtr<IChoiceNode> current;
  check(setting.get_CurrentChoice(&current));
  if (current) {
    SetCellText(item, kValueColumn, choiceText(*current));
    SetCellEditor(item, OXET_COMBO, wrapper ? wrapper->choices : QStringList(), kValueColumn);
    const bool review = flag(setting, &ISettingNode::get_NeedsReview);
    SetCellFont(item, review ? BoldFont() : nullptr, kValueColumn);
  } else {
    SetCellText(item, kValueColumn, QString());
    // ShowRow also runs on rows already shown, so a bold font left by an earlier call has to be
    // taken off. Without a current choice the value cell is read-only and gets no combo.
    SetCellFont(item, nullptr, kValueColumn);
    SetCellReadOnly(item, kValueColumn);
  }
  for (int column : {0, kLockColumn, kHideColumn, kItemColumn}) SetCellReadOnly(item, column);
}

void CMOSListView::EditSelected() {
  if (HTREEITEM item = FirstSelectedItem()) BeginCellEdit(item, kValueColumn);
}

void CMOSListView::OnLButtonDblClk(Qt::KeyboardModifiers, const QPoint& point) {
  const int row = RowAtPoint(point);
  // The column clicked does not matter: the edit opens in the value column.
  if (row >= 0) BeginCellEdit(ItemAtRow(row), kValueColumn);
}

bool CMOSListView::OnBeginCellEdit(const TreeCellEdit& edit) {
  const bool canEdit = CanEditAtPoint(edit);
  if (CComPtr<ISettingNode> setting = SettingOf(edit.item)) {
    if (canEdit && document()) app().setStatusMessage(loadString(IDS_SELECT_DEFAULT));
    AskAboutAdvanced(*setting, canEdit);
  }
  // Neither the status text nor the warning cancels the edit; the base class alone decides the
  // result.
  return ListPane::OnBeginCellEdit(edit);
}

void CMOSListView::AskAboutAdvanced(ISettingNode& setting, bool canEdit) {
  // Ticking the dialog's box sets warnAdvancedCmos to 0, which stops the warning for later edits;
  // unticking it sets 1 again. Both tests come before the model is asked.
  if (!canEdit || !app().settings().warnAdvancedCmos) return;
  try {
    SHORT advanced = 0;
    check(setting.get_Advanced(&advanced));
    if (!advanced) return;
  } catch (const ComError&) {
    ShowOperationFailed();
    return;
  }
  WarningDialog warning(WarningDialog::kAdvancedCmosId, app().dialogOwner());
  // The switch follows the box as soon as it is clicked.
  connect(warning.doNotShowBox(), &QCheckBox::toggled, this,
          [this](bool checked) { app().settings().warnAdvancedCmos = checked ? 0 : 1; });
  app().services().dialogs.run(warning);
}

bool CMOSListView::OnEndCellEdit(const TreeCellEdit& edit) {
  // An edit without text, or in another column, picks no choice and goes straight to the base
  // class.
  if (!edit.text || edit.column != kValueColumn) return ListPane::OnEndCellEdit(edit);
  // A choice the model does not take ends the edit all the same: the row shows the model's.
  ApplyChoiceEdit(edit);
  return true;
}

void CMOSListView::ApplyChoiceEdit(const TreeCellEdit& edit) {
  CComPtr<ISettingNode> setting = SettingOf(edit.item);
  if (!setting) {
    ListPane::OnEndCellEdit(edit);
    return;
  }
  // Becomes true only after put_CurrentChoice has succeeded. It decides below whether the base
  // class completes the edit or ShowRow puts the model's value back.
  bool taken = false;
  try {
    CComPtr<IChoiceList> choices;
    check(setting->get_ChoiceList(&choices));
    if (choices && edit.choice >= 0) {
      // The list's entries are the choices in list order, so the picked place names the choice; a name
      // may itself hold a star, so the text alone cannot. The entry must still show that choice.
      CComPtr<IChoiceNode> match;
      int place = 0;
      forEachInList<IChoiceNode>(*choices, [&](IChoiceNode* choice) {
        // The place is counted for each entry, whether or not its text is compared. With "Auto*"
        // and "On", place 1 with the text "On" matches the second choice, while place 1 with
        // "Auto*" matches none.
        if (place++ == edit.choice && choiceText(*choice) == *edit.text) match = choice;
      });
      if (match) {
        check(setting->put_CurrentChoice(match));
        taken = true;
        if (document()) {
          app().setStatusMessage(loadString(IDS_DOUBLE_CLICK_DEFAULT));
          app().updateModifiedFromWorkspace();
        }
      }
    }
  } catch (const ComError&) {
    ShowOperationFailed();
  }
  if (taken) {
    ListPane::OnEndCellEdit(edit);
    return;
  }
  // The model kept its value: the row shows what it holds.
  try {
    ShowRow(edit.item, *setting);
  } catch (const ComError&) {
    ShowOperationFailed();
  }
}

// True when each selected setting can take the flag that lock selects. An empty selection gives
// false, and so does a failed read, which brings no message here.
bool CMOSListView::SelectionAllows(bool lock) const {
  try {
    const std::vector<HTREEITEM> selected = SelectedItems();
    for (HTREEITEM item : selected) {
      CComPtr<ISettingNode> setting = SettingOf(item);
      if (!setting || !flag(*setting, lock ? &ISettingNode::get_Lockeable : &ISettingNode::get_Hideable))
        return false;
    }
    return !selected.empty();
  } catch (const ComError&) {
    return false;
  }
}

// An empty selection gives true, unlike in SelectionAllows. BuildContextMenu joins the two
// answers, so a menu entry is ticked only when something is selected.
bool CMOSListView::SelectionAllSet(bool lock) const {
  try {
    for (HTREEITEM item : SelectedItems()) {
      CComPtr<ISettingNode> setting = SettingOf(item);
      if (!setting || !flag(*setting, lock ? &ISettingNode::get_Locked : &ISettingNode::get_Hidden))
        return false;
    }
    return true;
  } catch (const ComError&) {
    return false;
  }
}

void CMOSListView::ToggleLockHide(bool lock) {
  // Read once before the loop, because the loop changes the answer. With one of three lockable
  // rows locked this is false and all three end up locked; the next call finds them all set and
  // clears them.
  const bool allSet = SelectionAllSet(lock);
  const int ownColumn = lock ? kLockColumn : kHideColumn;
  const int otherColumn = lock ? kHideColumn : kLockColumn;
  const int ownImage = lock ? kSetupImageLocked : kSetupImageHidden;
  for (HTREEITEM item : SelectedItems()) {
    CComPtr<ISettingNode> setting = SettingOf(item);
    if (!setting) break;
    try {
      const bool able = flag(*setting, lock ? &ISettingNode::get_Lockeable : &ISettingNode::get_Hideable);
      // A setting that cannot take the flag is written as cleared, not passed over.
      const bool set = able && !allSet;
      check(lock ? setting->put_Locked(set ? VARIANT_TRUE : VARIANT_FALSE)
                 : setting->put_Hidden(set ? VARIANT_TRUE : VARIANT_FALSE));
      SetCellImage(item, set ? ownImage : kSetupImageCleared, -1, ownColumn);
      if (set) SetCellImage(item, kSetupImageCleared, -1, otherColumn);
    } catch (const ComError&) {
      ShowOperationFailed();
    }
  }
  // Runs even after a failed row, since other rows may have changed by then.
  if (document()) app().updateModifiedFromWorkspace();
}

// These three work from app() alone, so the selection plays no part in them.
void CMOSListView::RestoreDefaults() { restoreSetupDefaults(app()); }
void CMOSListView::MarkAllReviewed() { markSetupReviewed(app()); }
void CMOSListView::ClearLockHide() { clearSetupLockHide(app()); }

QList<PaneMenuEntry> CMOSListView::BuildContextMenu(const QPoint& point) {
  // Reset first, so that a click away from the rows does not leave an earlier row behind for
  // kMenuEditValue.
  contextItem_ = nullptr;
  const int row = RowAtPoint(point);
  const HTREEITEM item = row < 0 ? nullptr : ItemAtRow(row);
  if (!SettingOf(item)) return {};
  contextItem_ = item;
  const auto entry = [this](int command, const char* text, bool lock) {
    const bool allows = SelectionAllows(lock);
    return PaneMenuEntry{command, QString::fromLatin1(text), allows, allows && SelectionAllSet(lock)};
  };
  // Edit Value acts on contextItem_, the row under the pointer, so it is disabled once more than
  // one row is selected.
  return {entry(kMenuLock, "Lock", true), entry(kMenuHide, "Hide", false),
          PaneMenuEntry{kMenuEditValue, QStringLiteral("Edit Value"), SelectedCount() <= 1, false}};
}

void CMOSListView::RunContextCommand(int command) {
  switch (command) {
    case kMenuEditValue:
      if (contextItem_) BeginCellEdit(contextItem_, kValueColumn);
      break;
    case kMenuLock:
    case kMenuHide:
      ToggleLockHide(command == kMenuLock);
      break;
    default:
      break;
  }
  if (document()) app().updateModifiedFromWorkspace();
}

void CMOSListView::OnContextMenu(const QPoint& point) {
  ListPane::OnContextMenu(point);
  if (document()) app().updateModifiedFromWorkspace();
}

std::optional<QString> CMOSListView::GetTipText(const QPoint& point) const {
  const int row = RowAtPoint(point);
  const HTREEITEM item = row < 0 ? nullptr : ItemAtRow(row);
  const WrapperCmosObj* wrapper = RowWrapperOf<WrapperCmosObj>(item);
  CComPtr<ISettingNode> setting = wrapper ? wrapper->node() : nullptr;
  if (!setting) return std::nullopt;
  try {
    const int column = ColumnAtPoint(point);
    if (column == kLockColumn && flag(*setting, &ISettingNode::get_Locked))
      return loadString(IDS_LOCKED_SETTING);
    if (column == kHideColumn && flag(*setting, &ISettingNode::get_Hidden))
      return loadString(IDS_HIDDEN_SETTING);
    // The lock and hide columns explain their picture only while the flag is set. Otherwise the
    // tip is the help text FillSettings stored, which needs no further call to the model.
    return wrapper->helpText();
  } catch (const ComError&) {
    ShowOperationFailed();
    return std::nullopt;
  }
}

}  // namespace qrn::gui
