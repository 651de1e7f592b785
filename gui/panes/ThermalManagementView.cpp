/*
 * Shows one group's settings as tree rows and writes edited values back to the model. ShowGroup
 * has FillSettings make the wrappers in rows_, then adds a tree item for each wrapper. An edit
 * first passes OnBeginCellEdit, which may warn and sets the status text. OnEndCellEdit then
 * screens the text, stores it through put_Value and displays what the model returns. Tree items
 * refer to wrappers owned by rows_, so the items have to be removed before rows_ is cleared.
 */
#include "gui/panes/ThermalManagementView.h"

#include <QCheckBox>

#include "gui/common/AppContext.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/dialogs/WarningDialog.h"
#include "gui/document/QrnDoc.h"
#include "gui/panes/WorkspaceDefaults.h"
#include "platform/ComVariant.h"

namespace qrn::gui {
namespace {

constexpr int kEmptyColumn = 1;

// A VARIANT property as text in the C locale.
template <typename Interface>
QString valueTextOf(Interface* object, HRESULT (Interface::*get)(VARIANT*)) {
  CComVariant value;
  check((checkPointer(object)->*get)(&value));
  return variantText(value);
}

bool hasChoices(IThermSetting* setting) {
  VARIANT_BOOL choices = VARIANT_FALSE;
  check(checkPointer(setting)->HasChoices(&choices));
  // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE rather than for equality with 1.
  return choices != VARIANT_FALSE;
}

QStringList choiceTexts(IThermSetting* setting) {
  CComPtr<IThermChoiceList> choices;
  check(setting->GetChoices(&choices));
  QStringList texts;
  forEachInList<IThermChoice>(*checkPointer(choices.p), [&texts](IThermChoice* choice) {
    texts.append(valueTextOf(choice, &IThermChoice::get_Value));
  });
  return texts;
}

}  // namespace

bool isRefusedThermText(const QString& text) {
  for (const QChar c : {u'&', u',', u'$', u'+'})
    if (text.contains(c)) return true;
  // The search starts at index 1 to let a leading minus through: "-5" passes, while "5-3" and
  // "--5" are refused.
  return text.indexOf(u'-', 1) != -1;
}

ThermalManagementView::ThermalManagementView(AppContext& app, QWidget* parent) : ListPane(app, parent) {}

ThermalManagementView::~ThermalManagementView() {
  // The items go before the wrappers they point at.
  RemoveAllItems();
}

void ThermalManagementView::SetupColumns() {
  try {
    RemoveColumn(0);
    // ShowGroup takes this font through BoldFont() for the values of settings flagged as bolded.
    MakeBoldFont();
    ModifyExtendedStyle(0, kPaneExtendedStyle);
    ModifyTreeStyle(0, kPaneTreeStyle);
    AddColumn(0, {QString(), 0, LVCFMT_LEFT, -1});
    AddColumn(kEmptyColumn, {QString(), 26, LVCFMT_CENTER, -1});
    AddColumn(kNameColumn, {QStringLiteral("Item"), 180, LVCFMT_LEFT, -1});
    AddColumn(kValueColumn, {QStringLiteral("Value"), 180, LVCFMT_LEFT, -1});
    ApplyPaneRowHeight();
  } catch (...) {
    // The pane stays as far as it got.
  }
}

// Items are removed first because they refer to the wrappers, and menuItem_ is reset because its
// item is gone as well. Clearing rows_ earlier would leave items pointing at freed wrappers.
void ThermalManagementView::deleteRows() {
  if (ItemCount() > 0) RemoveAllItems();
  menuItem_ = nullptr;
  rows_.clear();
}

WrapperThermObj* ThermalManagementView::rowWrapper(HTREEITEM item) const {
  return RowWrapperOf<WrapperThermObj>(item);
}

// The old rows are deleted before the group is checked, so a null group also leaves the pane
// empty.
bool ThermalManagementView::FillSettings(WrapperThermMenuItem* group) {
  deleteRows();
  CComPtr<IThermGroup> node = group ? group->node() : nullptr;
  if (!node) return false;
  try {
    // A group without settings is a success with no rows, not a failure.
    if (!flagOf(node.p, &IThermGroup::get_HasSettings)) return true;
    CComPtr<IThermSettingList> settings;
    check(node->get_SettingList(&settings));
    forEachInList<IThermSetting>(*checkPointer(settings.p), [this](IThermSetting* setting) {
      auto row = std::make_unique<WrapperThermObj>();
      setting->AddRef();
      row->setNode(setting);
      // The reference stays valid while rows_ grows, because the vector moves only the owning
      // pointers and not the wrappers. If a later read raises ComError, the wrappers made so far
      // stay in rows_ until the next deleteRows, without tree items.
      WrapperThermObj& added = *rows_.emplace_back(std::move(row));
      added.setHelpText(textOf(setting, &IThermSetting::get_Description));
      if (hasChoices(setting)) added.choices = choiceTexts(setting);
    });
  } catch (const ComError&) {
    CloseAfterError();
    return false;
  }
  return true;
}

bool ThermalManagementView::ShowGroup(WrapperThermMenuItem* group) {
  HideTooltip();
  if (!FillSettings(group)) return false;
  for (const auto& row : rows_) {
    try {
      CComPtr<IThermSetting> setting = row->node();
      checkPointer(setting.p);
      HTREEITEM item = AddRow(row.get());
      SetCell(item, kNameColumn, OX_SUBITEM_TEXT, textOf(setting.p, &IThermSetting::get_Name));
      SetCell(item, kValueColumn, OX_SUBITEM_TEXT, valueTextOf(setting.p, &IThermSetting::get_Value));
      // A setting with choices gets a list of the texts FillSettings collected; another setting
      // gets a free text field, whose input OnEndCellEdit has to check.
      SetCellEditor(item, hasChoices(setting) ? OXET_COMBO : OXET_EDIT, row->choices, kValueColumn);
      SetCellReadOnly(item, kNameColumn);
      SetCellReadOnly(item, 0);
      // Column 1 never holds content, so nothing there is edited either.
      SetCell(item, kEmptyColumn, OX_SUBITEM_TEXT, QString());
      SetCellReadOnly(item, kEmptyColumn);
      if (flagOf(setting.p, &IThermSetting::get_Bolded)) SetCellFont(item, BoldFont(), kValueColumn);
    } catch (const ComError&) {
      CloseAfterError();
    }
  }
  return true;
}

// Both commands work on the whole workspace, not just on the group being shown.
void ThermalManagementView::RestoreDefaults() { restoreFanControlDefaults(app()); }
void ThermalManagementView::MarkAllReviewed() { markFanControlReviewed(app()); }

void ThermalManagementView::EditSelected() {
  if (HTREEITEM item = FirstSelectedItem()) BeginCellEdit(item, kValueColumn);
}

void ThermalManagementView::warnBeforeEdit() {
  WarningDialog dialog(WarningDialog::kThermalId, app().dialogOwner());
  // The preference is written when the box is toggled, so it holds however the dialog is then
  // closed.
  if (QCheckBox* box = dialog.doNotShowBox())
    connect(box, &QCheckBox::toggled, this,
            [this](bool checked) { app().settings().warnThermal = checked ? 0 : 1; });
  // The dialog's result is not used: the warning informs the user but cannot stop the edit.
  app().services().dialogs.run(dialog);
}

bool ThermalManagementView::OnBeginCellEdit(const TreeCellEdit& edit) {
  // Worked out once, before the warning, so that a cell that cannot be edited brings up neither
  // the warning nor a status message.
  const bool canEdit = CanEditAtPoint(edit);
  try {
    if (app().settings().warnThermal && canEdit) warnBeforeEdit();
    const WrapperThermObj* row = rowWrapper(edit.item);
    CComPtr<IThermSetting> setting = row ? row->node() : nullptr;
    if (setting) {
      // A setting with choices asks for a pick from the list; for others the prompt is filled with
      // the model's own limits, so a range of 20 to 80 puts 20 and 80 in the text.
      const QString status = hasChoices(setting)
                                 ? loadString(IDS_SELECT_FROM_LIST)
                                 : formatText(loadString(IDS_ENTER_INTEGER_BETWEEN),
                                              {valueTextOf(setting.p, &IThermSetting::get_ValueMin),
                                               valueTextOf(setting.p, &IThermSetting::get_ValueMax)});
      if (canEdit && document()) app().setStatusMessage(status);
    }
  } catch (const ComError&) {
    CloseAfterError();
  }
  // The base class decides whether editing starts, also after an error above.
  return ListPane::OnBeginCellEdit(edit);
}

// The answer means "keep the editor open", which OnEndCellEdit inverts for its own result. A
// setting with choices answers false without a message, so its edit simply ends.
bool ThermalManagementView::refuseValue(IThermSetting* setting) {
  try {
    if (hasChoices(setting)) return false;
    ShowErrorText(
        formatText(loadString(IDS_INTEGER_BETWEEN), {valueTextOf(setting, &IThermSetting::get_ValueMin),
                                                     valueTextOf(setting, &IThermSetting::get_ValueMax)}));
    return true;
  } catch (const ComError&) {
    // Goes on to answer false, so the editor is not held open while the application is closing.
    CloseAfterError();
  }
  return false;
}

bool ThermalManagementView::OnEndCellEdit(const TreeCellEdit& edit) {
  const WrapperThermObj* row = rowWrapper(edit.item);
  CComPtr<IThermSetting> setting = row ? row->node() : nullptr;
  // A cancelled edit carries no text and changes nothing.
  if (!setting || !edit.text || edit.column != kValueColumn) return true;
  QString text = *edit.text;
  // Only this exact text is rewritten, and it happens before the checks so that the model receives
  // "0".
  if (text == QStringLiteral("-0")) text = QStringLiteral("0");
  // The text check comes first and short-circuits: "1,5" never reaches put_Value, while "-5" does
  // and is accepted or refused by the model's result.
  if (isRefusedThermText(text) || FAILED(setting->put_Value(CComVariant(toBstr(text))))) {
    // The cell keeps its previous text and the model its previous value.
    return !refuseValue(setting);
  }
  // Reached only once the model has taken the value, so a refused edit changes neither the status
  // text nor the modified state.
  if (document()) app().setStatusMessage(loadString(IDS_DOUBLE_CLICK_TO_EDIT));
  app().updateModifiedFromWorkspace();
  // The cell shows what the model stored: a number typed in exponent form is kept in its plain form.
  TreeCellEdit stored = edit;
  try {
    stored.text = valueTextOf(setting.p, &IThermSetting::get_Value);
  } catch (const ComError&) {
    // The value is already stored at this point; if it cannot be read back, the typed text is
    // shown instead.
    stored.text = text;
  }
  return ListPane::OnEndCellEdit(stored);
}

// A double-click in any column edits the row's value; over no row it does nothing.
void ThermalManagementView::OnLButtonDblClk(Qt::KeyboardModifiers, const QPoint& point) {
  if (HTREEITEM item = ItemAtPoint(point)) BeginCellEdit(item, kValueColumn);
}

std::optional<QString> ThermalManagementView::GetTipText(const QPoint& point) const {
  const WrapperThermObj* row = rowWrapper(ItemAtPoint(point));
  if (!row) return std::nullopt;
  // The text was read from the model in FillSettings, so hovering makes no model call.
  return row->helpText();
}

QList<PaneMenuEntry> ThermalManagementView::BuildContextMenu(const QPoint& point) {
  // Remembered for RunContextCommand, which edits this row and not the selection.
  menuItem_ = ItemAtPoint(point);
  if (!menuItem_) return {};
  return {PaneMenuEntry{kEditValueCommand, QStringLiteral("Edit Value"), SelectedCount() <= 1, false}};
}

void ThermalManagementView::RunContextCommand(int command) {
  // The item may have left the tree since the menu was built, so it must still have a row.
  if (command == kEditValueCommand && menuItem_ && RowOfItem(menuItem_) != -1)
    BeginCellEdit(menuItem_, kValueColumn);
}

}  // namespace qrn::gui
