#pragma once
// The fan-control pane: the settings of one fan-control group and their values.

#include "gui/panes/ListPane.h"
#include "gui/tree/Wrappers.h"

namespace qrn::gui {

class ThermalManagementView : public ListPane {
  Q_OBJECT

 public:
  explicit ThermalManagementView(QrnApp& app, QWidget* parent = nullptr);

  void SetupColumns() override;
  std::optional<QString> GetTipText(const QPoint& point) const override;
  // Builds the rows of the group anew; false for a null wrapper or a failure.
  bool ShowGroup(WrapperThermMenuItem* group);
  void RestoreDefaults();
  void MarkAllReviewed();
  void EditSelected() override;
};

}  // namespace qrn::gui
