/*
 * Reads the state of the running application for the tests, from two sides: the workspace's COM
 * interfaces and the tree widget that shows it. Most readers go through workspaceOf or treeOf,
 * which answer null when there is no document, so a missing workspace becomes a test failure or a
 * fallback value, not a crash. Apart from selectLastBranch, which moves the tree's selection, the
 * functions leave the application as it was.
 */
#include "WorkspaceProbe.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include "gui/common/ComHelpers.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/ChildFrame.h"
#include "gui/tree/WorkspaceTreeView.h"
#include "platform/ComVariant.h"

namespace gui_test {
namespace {

CComPtr<IWorkspace> workspaceOf(const qrn::gui::QrnApp& app) {
  return app.document() ? app.document()->workspace() : CComPtr<IWorkspace>();
}

// Searches depth first: a group's own settings come before its child groups, and each child is
// searched to the bottom before its next sibling.
CComPtr<IThermSetting> firstNumericIn(IThermGroup* group) {
  CComPtr<IThermSettingList> settings;
  if (SUCCEEDED(group->get_SettingList(&settings)) && settings) {
    CComPtr<IThermSetting> setting;
    HRESULT hr = settings->GetFirst(&setting);
    while (SUCCEEDED(hr) && setting) {
      VARIANT_BOOL hasChoices = VARIANT_TRUE;
      // A setting whose HasChoices call fails is passed over, like one that has choices.
      if (SUCCEEDED(setting->HasChoices(&hasChoices)) && !hasChoices) return setting;
      // The pointer must be empty before its address is handed out again; otherwise the old
      // reference could leak, or a failing GetNext could leave the old setting in place.
      setting.Release();
      hr = settings->GetNext(&setting);
    }
  }
  CComPtr<IThermGroupList> children;
  if (FAILED(group->get_ChildList(&children)) || !children) return {};
  CComPtr<IThermGroup> child;
  HRESULT hr = children->GetFirst(&child);
  while (SUCCEEDED(hr) && child) {
    if (CComPtr<IThermSetting> found = firstNumericIn(child)) return found;
    child.Release();
    hr = children->GetNext(&child);
  }
  return {};
}

// Answers a tree just when it has exactly one top-level item, so callers may use topLevelItem(0)
// unchecked.
qrn::gui::WorkspaceTreeView* treeOf(const qrn::gui::QrnApp& app) {
  if (!app.document() || !app.childFrame()) return nullptr;
  auto* tree = qobject_cast<qrn::gui::WorkspaceTreeView*>(app.childFrame()->treeView());
  return tree && tree->topLevelItemCount() == 1 ? tree : nullptr;
}

}  // namespace

void selectLastBranch(const qrn::gui::QrnApp& app) {
  qrn::gui::WorkspaceTreeView* tree = treeOf(app);
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  ASSERT_GT(root->childCount(), 0);
  tree->setCurrentItem(root->child(root->childCount() - 1));
}

bool mySystemSelected(const qrn::gui::QrnApp& app) {
  qrn::gui::WorkspaceTreeView* tree = treeOf(app);
  return tree && tree->currentItem() == tree->topLevelItem(0);
}

LONG workspaceMask(const qrn::gui::QrnApp& app) {
  // This value comes back when the workspace is missing or the call fails; the expectation below
  // has then failed the test already.
  LONG mask = -1;
  const CComPtr<IWorkspace> workspace = workspaceOf(app);
  EXPECT_TRUE(workspace && SUCCEEDED(workspace->get_SubsystemMask(&mask)));
  return mask;
}

QString workspaceMapFile(const qrn::gui::QrnApp& app) {
  CComBSTR path;
  const CComPtr<IWorkspace> workspace = workspaceOf(app);
  EXPECT_TRUE(workspace && SUCCEEDED(workspace->get_MapFilePath(&path)));
  return qrn::gui::toQString(path);
}

// Neighbours of one type collapse into one entry: 1, 2, 2, 3 gives 1, 2, 3, but 2, 3, 2 stays as
// it is. Without a tree the list is empty.
std::vector<int> treeBranches(const qrn::gui::QrnApp& app) {
  std::vector<int> types;
  const qrn::gui::WorkspaceTreeView* tree = treeOf(app);
  if (!tree) return types;
  const QTreeWidgetItem* root = tree->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) {
    const int type = qrn::gui::WorkspaceTreeView::wrapperOf(root->child(i))->type;
    // The setup groups are one branch each; one entry stands for them all.
    if (types.empty() || types.back() != type) types.push_back(type);
  }
  return types;
}

CComPtr<IThermSetting> firstNumericThermSetting(const qrn::gui::QrnApp& app) {
  const CComPtr<IWorkspace> workspace = workspaceOf(app);
  CComPtr<ITherm> therm;
  CComPtr<IThermGroup> root;
  if (!workspace || FAILED(workspace->get_Therm(&therm)) || !therm || FAILED(therm->get_DataTree(&root)) ||
      !root)
    return {};
  return firstNumericIn(root);
}

// VariantChangeType does the conversion, so a numeric string is read as well. A stored -1 can't be
// told from a failed conversion.
LONG asLong(const VARIANT& value) {
  CComVariant number;
  if (FAILED(VariantChangeType(&number, &value, 0, VT_I4))) return -1;
  return number.lVal;
}

// Takes null, so the result of firstNumericThermSetting can be passed in directly.
LONG thermValue(IThermSetting* setting) {
  CComVariant value;
  if (!setting || FAILED(setting->get_Value(&value))) return -1;
  return asLong(value);
}

}  // namespace gui_test
