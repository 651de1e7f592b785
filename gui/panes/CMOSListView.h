#pragma once
// The setup pane: the settings of one setup group, their values, locks, hides and review marks.

#include <memory>
#include <vector>

#include "gui/panes/ListPane.h"
#include "gui/tree/Wrappers.h"
#include "gui/treelist/ImageList.h"

namespace qrn::gui {

class CMOSListView : public ListPane {
  Q_OBJECT

 public:
  // Columns.
  static constexpr int kLockColumn = 2;
  static constexpr int kHideColumn = 3;
  static constexpr int kItemColumn = 4;
  static constexpr int kValueColumn = 5;
  // Context menu commands (menu 132).
  static constexpr int kMenuLock = 32771;
  static constexpr int kMenuHide = 32772;
  static constexpr int kMenuEditValue = 32803;

  explicit CMOSListView(AppContext& app, QWidget* parent = nullptr);
  ~CMOSListView() override;

  void SetupColumns() override;
  // Over the lock cell of a locked setting "Locked Setting", over the hide cell
  // of a hidden one "Hidden Setting", else the setting's help text.
  std::optional<QString> GetTipText(const QPoint& point) const override;
  // Builds the rows of the group anew; false for a null wrapper or a failure.
  bool ShowGroup(WrapperCmosMenuItem* group);
  // Every selected setting can be locked (lock) or hidden; false without a selection.
  bool SelectionAllows(bool lock) const;
  // Every selected setting is locked (lock) or hidden; true without a selection.
  bool SelectionAllSet(bool lock) const;
  // A selection entirely locked (hidden) is unlocked (unhidden); otherwise every
  // selected setting that can be is locked (hidden) and the others are unlocked (unhidden).
  void ToggleLockHide(bool lock);
  void RestoreDefaults();
  void MarkAllReviewed();
  void ClearLockHide();
  void EditSelected() override;

  QList<PaneMenuEntry> BuildContextMenu(const QPoint& point) override;
  void RunContextCommand(int command) override;

  // The row's setting, null without one.
  CComPtr<ISettingNode> SettingOf(HTREEITEM item) const;
  const CImageList& RowImages() const { return rowImages_; }

 protected:
  bool OnBeginCellEdit(const TreeCellEdit& edit) override;
  bool OnEndCellEdit(const TreeCellEdit& edit) override;
  void OnLButtonDblClk(Qt::KeyboardModifiers modifiers, const QPoint& point) override;
  void OnContextMenu(const QPoint& point) override;

 private:
  bool FillSettings(WrapperCmosMenuItem* group);
  void DeleteRows();
  // Shows the row's cells from its setting.
  void ShowRow(HTREEITEM item, ISettingNode& setting);
  // The end of a value edit: the choice at the picked place becomes current while the entry still shows it.
  void ApplyChoiceEdit(const TreeCellEdit& edit);
  void AskAboutAdvanced(ISettingNode& setting, bool canEdit);

  std::vector<std::unique_ptr<WrapperCmosObj>> rows_;
  CImageList rowImages_;
  CImageList headerImages_;
  HTREEITEM contextItem_ = nullptr;
};

}  // namespace qrn::gui
