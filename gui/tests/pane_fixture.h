#pragma once
// What the pane tests share: a workspace opened in the real application from
// a fixture release, the tree's items by type, the right view and its panes,
// the command states as the menus show them, and the model read back
// through the server's interfaces.

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "AppHarness.h"
#include "gui/common/ComHelpers.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/ChildFrame.h"
#include "gui/frame/MainWindow.h"
#include "gui/panes/CMOSListView.h"
#include "gui/panes/QrnRightView.h"
#include "gui/tree/WorkspaceTreeView.h"
#include "gui/tree/Wrappers.h"
#include "gui/treelist/TreeListView.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {

class PaneFixture : public AppFixture {
 protected:
  // Starts the application, shown and active, with a new workspace of the release's components.
  qrn::gui::QrnRightView& open(Release kind, LONG mask) {
    EXPECT_TRUE(start());
    app->settings().warnAdvancedCmos = 0;
    newFrom(release(kind), mask);
    EXPECT_TRUE(app->fileNew());
    window().show();
    window().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window(), 30000));
    return rightView();
  }

  qrn::gui::MainWindow& window() const { return *app->mainWindow(); }
  qrn::gui::QrnRightView& rightView() const {
    return *qobject_cast<qrn::gui::QrnRightView*>(app->childFrame()->rightView());
  }
  qrn::gui::WorkspaceTreeView& tree() const {
    return *qobject_cast<qrn::gui::WorkspaceTreeView*>(app->childFrame()->treeView());
  }
  CComPtr<IWorkspace> workspace() const { return app->document()->workspace(); }
  qrn::gui::CMOSListView& setupPane() const { return *rightView().setupPane(); }

  // Every tree item, depth first.
  std::vector<QTreeWidgetItem*> treeItems() const {
    std::vector<QTreeWidgetItem*> items;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
      items.push_back(item);
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < tree().topLevelItemCount(); ++i) walk(tree().topLevelItem(i));
    return items;
  }
  // The first tree item of a wrapper type that `accept` takes.
  QTreeWidgetItem* treeItemOf(int type,
                              const std::function<bool(qrn::gui::BaseWrapper&)>& accept = {}) const {
    for (QTreeWidgetItem* item : treeItems()) {
      qrn::gui::BaseWrapper* wrapper = qrn::gui::WorkspaceTreeView::wrapperOf(item);
      if (wrapper && wrapper->type == type && (!accept || accept(*wrapper))) return item;
    }
    return nullptr;
  }
  // Selects the first item of the type in the tree, as a click would.
  void select(int type) {
    QTreeWidgetItem* item = treeItemOf(type);
    ASSERT_NE(item, nullptr) << "no tree item of type " << type;
    tree().setCurrentItem(item);
  }
  // The first setup group with at least `count` settings, selected.
  void selectSetupGroup(int count = 2) {
    QTreeWidgetItem* item =
        treeItemOf(qrn::gui::WRAPPER_CMOS_MENU_ITEM, [count](qrn::gui::BaseWrapper& wrapper) {
          CComPtr<IGroupNode> group = static_cast<qrn::gui::WrapperCmosMenuItem&>(wrapper).node();
          VARIANT_BOOL has = VARIANT_FALSE;
          if (FAILED(group->get_HasSettings(&has)) || !has) return false;
          CComPtr<ISettingList> list;
          LONG settings = 0;
          return SUCCEEDED(group->get_SettingList(&list)) && list && SUCCEEDED(list->get_Count(&settings)) &&
                 settings >= count;
        });
    ASSERT_NE(item, nullptr) << "no setup group with " << count << " settings";
    tree().setCurrentItem(item);
  }

  // The command's state as its menu would show it now.
  bool enabled(int command) const {
    window().updateCommandStates();
    return window().action(command)->isEnabled();
  }
  // Runs the command as the menu would: its state is asked for first.
  void run(int command) {
    ASSERT_TRUE(enabled(command)) << "command " << command << " is grey";
    window().action(command)->trigger();
  }
  QString statusMessage() const { return window().statusBar()->currentMessage(); }

  // The centre of a cell in the rows' viewport coordinates.
  static QPoint cellCentre(const CTreeListCtrl& pane, int row, int column) {
    return pane.View()->ColumnRect(row, column).center();
  }
  // Selects exactly these rows of the pane.
  static void selectRows(CTreeListCtrl& pane, std::initializer_list<int> rows) {
    pane.View()->ClearSelectionOfRows();
    for (int row : rows) pane.View()->SetRowSelected(row, true);
    if (rows.size() > 0) pane.View()->SetFocusRow(*rows.begin());
  }
  // The model's objects, read through the server's interfaces.
  // Every setting of a group tree (setup or fan control), depth first.
  template <typename Setting, typename SettingList, typename GroupList, typename Group>
  static std::vector<CComPtr<Setting>> settingsUnder(Group* root) {
    std::vector<CComPtr<Setting>> settings;
    std::function<void(Group*)> walk = [&](Group* group) {
      VARIANT_BOOL has = VARIANT_FALSE;
      qrn::gui::check(group->get_HasSettings(&has));
      if (has) {
        CComPtr<SettingList> list;
        qrn::gui::check(group->get_SettingList(&list));
        qrn::gui::forEachInList<Setting>(*list, [&](Setting* s) { settings.emplace_back(s); });
      }
      qrn::gui::check(group->get_HasChildren(&has));
      if (!has) return;
      CComPtr<GroupList> children;
      qrn::gui::check(group->get_ChildList(&children));
      if (children) qrn::gui::forEachInList<Group>(*children, walk);
    };
    if (root) walk(root);
    return settings;
  }
  std::vector<CComPtr<ISettingNode>> allSettings() const {
    CComPtr<ICmos> cmos;
    CComPtr<IGroupNode> root;
    if (SUCCEEDED(workspace()->get_Cmos(&cmos)) && cmos) qrn::gui::check(cmos->get_DataTree(&root));
    return settingsUnder<ISettingNode, ISettingList, IGroupList>(root.p);
  }
  std::vector<CComPtr<IThermSetting>> allFanSettings() const {
    CComPtr<ITherm> therm;
    CComPtr<IThermGroup> root;
    if (SUCCEEDED(workspace()->get_Therm(&therm)) && therm) qrn::gui::check(therm->get_DataTree(&root));
    return settingsUnder<IThermSetting, IThermSettingList, IThermGroupList>(root.p);
  }
  CComPtr<IFlex> flex() const {
    CComPtr<IFlex> modules;
    if (FAILED(workspace()->get_Flex(&modules))) return nullptr;
    return modules;
  }
  std::vector<CComPtr<IFlexModule>> allModules() const {
    std::vector<CComPtr<IFlexModule>> modules;
    CComPtr<IFlex> all = flex();
    if (!all) return modules;
    CComPtr<IFlexModuleList> list;
    qrn::gui::check(all->get_OptionalModuleList(&list));
    if (list) qrn::gui::forEachInList<IFlexModule>(*list, [&](IFlexModule* m) { modules.emplace_back(m); });
    return modules;
  }
  // Read after the call that fills it: flagOf(node->get_X(&value), value).
  static bool flagOf(HRESULT hr, const VARIANT_BOOL& value) {
    EXPECT_TRUE(SUCCEEDED(hr));
    return value != VARIANT_FALSE;
  }
  // The setting's current choice's name, and whether it is its default.
  static QString currentChoiceName(ISettingNode& setting) {
    CComPtr<IChoiceNode> current;
    qrn::gui::check(setting.get_CurrentChoice(&current));
    if (!current) return {};
    CComBSTR name;
    qrn::gui::check(current->get_Name(&name));
    return qrn::gui::toQString(name);
  }
  static std::vector<CComPtr<IChoiceNode>> choicesOf(ISettingNode& setting) {
    std::vector<CComPtr<IChoiceNode>> choices;
    CComPtr<IChoiceList> list;
    qrn::gui::check(setting.get_ChoiceList(&list));
    if (list) qrn::gui::forEachInList<IChoiceNode>(*list, [&](IChoiceNode* c) { choices.emplace_back(c); });
    return choices;
  }
  static bool isDefault(IChoiceNode& choice) {
    VARIANT_BOOL value = VARIANT_FALSE;
    return flagOf(choice.get_Default(&value), value);
  }

  static void click(CTreeListCtrl& pane, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(pane.View()->viewport(), Qt::LeftButton, modifiers, point);
  }
};

}  // namespace gui_test
