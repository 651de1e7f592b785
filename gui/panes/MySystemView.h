#pragma once
// The My System pane: the release the workspace was made from (map file, BIOS ID, build date).

#include "gui/panes/ListPane.h"
#include "gui/tree/Wrappers.h"

namespace qrn::gui {

class MySystemView : public ListPane {
  Q_OBJECT

 public:
  explicit MySystemView(QrnApp& app, QWidget* parent = nullptr);

  void SetupColumns() override;
  std::optional<QString> GetTipText(const QPoint& point) const override;
  // Builds the three rows; false for a null wrapper.
  bool FillInfo(WrapperMySystemMenuItem* item);
};

}  // namespace qrn::gui
