#pragma once
// The setup pane: the settings of one setup group, their values, locks, hides and review marks.

#include "gui/panes/ListPane.h"
#include "gui/tree/Wrappers.h"

namespace qrn::gui {

class CMOSListView : public ListPane {
  Q_OBJECT

 public:
  explicit CMOSListView(QrnApp& app, QWidget* parent = nullptr);

  void SetupColumns() override;
  std::optional<QString> GetTipText(const QPoint& point) const override;
  // Builds the rows of the group anew; false for a null wrapper or a failure.
  bool ShowGroup(WrapperCmosMenuItem* group);
  // Every selected setting can be locked (lock) or hidden; false without a selection.
  bool SelectionAllows(bool lock) const;
  void ToggleLockHide(bool lock);
  void RestoreDefaults();
  void MarkAllReviewed();
  void ClearLockHide();
  void EditSelected() override;
};

}  // namespace qrn::gui
