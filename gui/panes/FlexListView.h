#pragma once
// The modules pane: the optional modules, whether each goes into the flash image, and the space left.

#include <memory>
#include <vector>

#include "gui/panes/ListPane.h"
#include "gui/tree/Wrappers.h"
#include "gui/treelist/ImageList.h"

namespace qrn::gui {

class ILogoEditorLauncher;

class FlexListView : public ListPane {
  Q_OBJECT

 public:
  // The context menu's commands (menu 201).
  static constexpr int kInBiosFileCommand = 32809;
  static constexpr int kEditModuleCommand = 32810;
  static constexpr int kRemoveGraphicsCommand = 32840;

  explicit FlexListView(AppContext& app, QWidget* parent = nullptr);
  ~FlexListView() override;

  void SetupColumns() override;
  std::optional<QString> GetTipText(const QPoint& point) const override;
  // Builds the rows from the workspace's modules; the wrapper is not used.
  bool ShowModules(BaseWrapper* item);
  // Deletes the rows and their wrappers, makes one wrapper per displayable module
  // and shows the space left; false without the workspace's modules.
  bool FillModules();
  // The space left in the image, in status bar pane 1 in its colour.
  void ShowSpaceRemaining();
  // Put the module into the image or take it out, asking when the engine changes
  // other modules with it; `changed` says whether the change stayed. False
  // without the workspace's modules.
  bool AddModule(IFlexModule* module, bool& changed);
  bool RemoveModule(IFlexModule* module, bool& changed);
  void RestoreDefaults();
  void MarkAllReviewed();

  QList<PaneMenuEntry> BuildContextMenu(const QPoint& point) override;
  void RunContextCommand(int command) override;

  // Edit Module opens the editor through this launcher; null goes back to
  // the application's editor. The launcher stays the caller's.
  void SetLogoEditorLauncher(ILogoEditorLauncher* launcher);
  // The row wrapper of an item, null for none.
  WrapperFlexObj* RowWrapperOf(HTREEITEM item) const;

 protected:
  // A double click changes nothing in this pane.
  void OnLButtonDblClk(Qt::KeyboardModifiers modifiers, const QPoint& point) override;

 private:
  bool ChangeModule(IFlexModule* module, bool add, bool& changed);

  std::vector<std::unique_ptr<WrapperFlexObj>> rows_;
  CImageList listImages_;
  std::unique_ptr<ILogoEditorLauncher> appLogoEditor_;
  ILogoEditorLauncher* logoEditor_;
  // What the last built menu was for; the run step acts on it.
  CComPtr<IFlexModule> menuModule_;
  QList<PaneMenuEntry> menuEntries_;
};

}  // namespace qrn::gui
