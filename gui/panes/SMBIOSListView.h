#pragma once
// The SMBIOS pane: the workspace's eight strings, their values and prompts.

#include <memory>
#include <vector>

#include "gui/panes/ListPane.h"
#include "gui/tree/Wrappers.h"
#include "gui/treelist/ImageList.h"

namespace qrn::gui {

class SMBIOSListView : public ListPane {
  Q_OBJECT

 public:
  // The context menu's commands.
  static constexpr int kPromptCommand = 32776;
  static constexpr int kEditValueCommand = 32805;
  static constexpr int kPromptColumn = 1;
  static constexpr int kNameColumn = 2;
  static constexpr int kValueColumn = 3;
  // Row images.
  static constexpr int kBlankImage = 0;
  static constexpr int kPromptImage = 1;

  explicit SMBIOSListView(AppContext& app, QWidget* parent = nullptr);
  ~SMBIOSListView() override;

  void SetupColumns() override;
  std::optional<QString> GetTipText(const QPoint& point) const override;
  // Builds the rows from the workspace's strings; the wrapper is not used.
  bool ShowStrings(BaseWrapper* item);
  // Deletes the rows and makes one wrapper per string of the workspace;
  // false without a document or a list.
  bool FillStrings();
  void TogglePrompt();
  // Every selected string is a prompt (also with nothing selected).
  bool SelectionAllPrompt() const;
  void EditSelected() override;

  QList<PaneMenuEntry> BuildContextMenu(const QPoint& point) override;
  void RunContextCommand(int command) override;

  // The row's wrapper; null for an item that is no row of this pane.
  WrapperSmbiosObj* rowWrapper(HTREEITEM item) const;
  const CImageList& rowImages() const { return rowImages_; }
  const CImageList& headerImages() const { return headerImages_; }

 protected:
  bool OnBeginCellEdit(const TreeCellEdit& edit) override;
  bool OnEndCellEdit(const TreeCellEdit& edit) override;
  void OnLButtonDblClk(Qt::KeyboardModifiers modifiers, const QPoint& point) override;

 private:
  void deleteRows();
  // Cells 1 and 3 as the model holds them.
  void showRowState(HTREEITEM item, ISmbiosNode* node);

  std::vector<std::unique_ptr<WrapperSmbiosObj>> rows_;
  CImageList rowImages_;
  CImageList headerImages_;
  HTREEITEM menuItem_ = nullptr;
};

}  // namespace qrn::gui
