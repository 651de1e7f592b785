#pragma once
// The My System pane: the release the workspace was made from (map file, BIOS ID, build date).

#include <memory>
#include <vector>

#include "gui/panes/ListPane.h"
#include "gui/tree/Wrappers.h"

namespace qrn::gui {

class MySystemView : public ListPane {
  Q_OBJECT

 public:
  explicit MySystemView(AppContext& app, QWidget* parent = nullptr);
  ~MySystemView() override;

  void SetupColumns() override;
  // The hovered row's help text; none over no row.
  std::optional<QString> GetTipText(const QPoint& point) const override;
  // Builds the three rows; false for a null wrapper.
  bool FillInfo(WrapperMySystemMenuItem* item);

 private:
  void DeleteRows();

  std::vector<std::unique_ptr<WrapperMySystemObj>> rows_;
};

}  // namespace qrn::gui
