#pragma once
// The SMBIOS pane: the workspace's eight strings, their values and prompts.

#include "gui/panes/ListPane.h"
#include "gui/tree/Wrappers.h"

namespace qrn::gui {

class SMBIOSListView : public ListPane {
  Q_OBJECT

 public:
  explicit SMBIOSListView(QrnApp& app, QWidget* parent = nullptr);

  void SetupColumns() override;
  std::optional<QString> GetTipText(const QPoint& point) const override;
  // Builds the rows from the workspace's strings; the wrapper is not used.
  bool ShowStrings(BaseWrapper* item);
  void TogglePrompt();
  // Every selected string is a prompt (also with nothing selected).
  bool SelectionAllPrompt() const;
  void EditSelected() override;
};

}  // namespace qrn::gui
