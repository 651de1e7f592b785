#pragma once
// The fan-control pane: the settings of one fan-control group and their values.

#include <QFont>
#include <memory>
#include <vector>

#include "gui/panes/ListPane.h"
#include "gui/tree/Wrappers.h"

namespace qrn::gui {

class ThermalManagementView : public ListPane {
  Q_OBJECT

 public:
  // The context menu's command.
  static constexpr int kEditValueCommand = 32806;
  static constexpr int kNameColumn = 2;
  static constexpr int kValueColumn = 3;

  explicit ThermalManagementView(AppContext& app, QWidget* parent = nullptr);
  ~ThermalManagementView() override;

  void SetupColumns() override;
  std::optional<QString> GetTipText(const QPoint& point) const override;
  // Builds the rows of the group anew; false for a null wrapper or a failure.
  bool ShowGroup(WrapperThermMenuItem* group);
  // Deletes the rows and makes one wrapper per setting of the group; false
  // for a null wrapper or a failure (after 183).
  bool FillSettings(WrapperThermMenuItem* group);
  void RestoreDefaults();
  void MarkAllReviewed();
  void EditSelected() override;

  QList<PaneMenuEntry> BuildContextMenu(const QPoint& point) override;
  void RunContextCommand(int command) override;

  // The row's wrapper; null for an item that is no row of this pane.
  WrapperThermObj* rowWrapper(HTREEITEM item) const;

 protected:
  bool OnBeginCellEdit(const TreeCellEdit& edit) override;
  bool OnEndCellEdit(const TreeCellEdit& edit) override;
  void OnLButtonDblClk(Qt::KeyboardModifiers modifiers, const QPoint& point) override;

 private:
  void deleteRows();
  // The warning before a fan-control value is edited; its check box switches WarnThermal at once.
  void warnBeforeEdit();
  // 149 for a setting without choices, answering true: that value is refused
  // and an edit ended from outside stays open on it. Nothing for one with choices.
  bool refuseValue(IThermSetting* setting);

  std::vector<std::unique_ptr<WrapperThermObj>> rows_;
  HTREEITEM menuItem_ = nullptr;
};

// Text the fan-control pane refuses before the model sees it: "&", ",", "$"
// or "+" anywhere, or "-" anywhere but first.
bool isRefusedThermText(const QString& text);

}  // namespace qrn::gui
