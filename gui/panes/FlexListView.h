#pragma once
// The modules pane: the optional modules, whether each goes into the flash image, and the space left.

#include "gui/panes/ListPane.h"
#include "gui/tree/Wrappers.h"

namespace qrn::gui {

class FlexListView : public ListPane {
  Q_OBJECT

 public:
  explicit FlexListView(QrnApp& app, QWidget* parent = nullptr);

  void SetupColumns() override;
  std::optional<QString> GetTipText(const QPoint& point) const override;
  // Builds the rows from the workspace's modules; the wrapper is not used.
  bool ShowModules(BaseWrapper* item);
  void RestoreDefaults();
  void MarkAllReviewed();
};

}  // namespace qrn::gui
