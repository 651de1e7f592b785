#pragma once
// The workspace tree: "My System" and under it one branch per component the
// workspace holds (setup groups, SMBIOS, fan-control groups, modules). Each
// item carries a wrapper that the view owns; selecting an item tells the
// document, which makes the right view show its pane.

#include <QTreeWidget>
#include <memory>
#include <vector>

#include "gui/tree/BaseWrapper.h"

namespace qrn::gui {

class AppContext;
class QrnDoc;

class WorkspaceTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  WorkspaceTreeView(AppContext& app, QrnDoc& document, QWidget* parent = nullptr);
  ~WorkspaceTreeView() override;

  // The document's hints: 1 builds the tree again, 3 takes the focus.
  void onUpdate(int hint);
  // Builds the tree unless it is built (the view's first update).
  void onInitialUpdate();
  void selectRoot();
  void deleteAllItems();
  bool isBuilt() const { return built_; }

  static BaseWrapper* wrapperOf(const QTreeWidgetItem* item);

 protected:
  // Tab reaches the tree before Qt's focus navigation takes it.
  bool event(QEvent* event) override;
  // A click beside the items keeps the current one highlighted.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;

 private:
  bool buildTree();
  QTreeWidgetItem* addItem(QTreeWidgetItem* parent, const QString& text,
                           std::unique_ptr<BaseWrapper> wrapper);
  template <typename Wrapper, typename Group, typename List>
  bool addGroups(Group* group, QTreeWidgetItem* parent);
  bool fail183();

  AppContext& app_;
  QrnDoc& document_;
  std::vector<std::unique_ptr<BaseWrapper>> wrappers_;
  bool built_ = false;
  QTreeWidgetItem* root_ = nullptr;
  BaseWrapper* rootWrapper_ = nullptr;
};

}  // namespace qrn::gui
