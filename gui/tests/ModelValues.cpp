/*
 * Reads single values out of a workspace by name, for checking what the program left in its model
 * or in a saved file. ReopenedWorkspace opens a file through a server object of its own; the
 * lookups also accept a null workspace, for which they give null or a marker text in angle
 * brackets.
 */
#include "ModelValues.h"

#include <gtest/gtest.h>

#include <functional>

#include "gui/common/ComHelpers.h"
#include "gui/panes/ListPane.h"
#include "platform/ComVariant.h"

namespace gui_test {

using namespace qrn::gui;

ReopenedWorkspace::ReopenedWorkspace(const QString& path) {
  EXPECT_TRUE(SUCCEEDED(server_.CoCreateInstance(CLSID_Server)));
  if (server_) {
    EXPECT_TRUE(SUCCEEDED(server_->OpenWorkspace(toBstr(path), &workspace_)));
  }
}

// Runs before the members are released, so the server is still there to close the workspace.
ReopenedWorkspace::~ReopenedWorkspace() {
  if (workspace_) server_->CloseWorkspace(workspace_);
}

CComPtr<ISmbiosNode> smbiosNode(IWorkspace* workspace, const QString& name) {
  CComPtr<ISmbiosList> list;
  if (!workspace || FAILED(workspace->get_SmbiosList(&list)) || !list) return nullptr;
  CComPtr<ISmbiosNode> found;
  forEachInList<ISmbiosNode>(*list, [&](ISmbiosNode* node) {
    // The walk does not stop at a match, so of several nodes with one name the last wins.
    if (textOf(node, &ISmbiosNode::get_DisplayName) == name) found = node;
  });
  return found;
}

QString smbiosValue(IWorkspace* workspace, const QString& name) {
  CComPtr<ISmbiosList> list;
  if (!workspace || FAILED(workspace->get_SmbiosList(&list)) || !list) return QStringLiteral("<no list>");
  const CComPtr<ISmbiosNode> node = smbiosNode(workspace, name);
  return node ? textOf(node.p, &ISmbiosNode::get_Value) : QStringLiteral("<no string>");
}

CComPtr<IThermSetting> fanSetting(IWorkspace* workspace, const QString& group, const QString& name) {
  CComPtr<ITherm> therm;
  CComPtr<IThermGroup> root;
  if (!workspace || FAILED(workspace->get_Therm(&therm)) || !therm || FAILED(therm->get_DataTree(&root)))
    return nullptr;
  CComPtr<IThermSetting> found;
  // A std::function can name itself, which the recursion over child groups needs; the lambda
  // captures it by reference and runs only within this call.
  std::function<void(IThermGroup*)> walk = [&](IThermGroup* node) {
    // A matching group's children are still searched, so a later match replaces an earlier one.
    if (flagOf(node, &IThermGroup::get_HasSettings) && textOf(node, &IThermGroup::get_Name) == group) {
      CComPtr<IThermSettingList> settings;
      check(node->get_SettingList(&settings));
      forEachInList<IThermSetting>(*checkPointer(settings.p), [&](IThermSetting* setting) {
        if (textOf(setting, &IThermSetting::get_Name) == name) found = setting;
      });
    }
    if (!flagOf(node, &IThermGroup::get_HasChildren)) return;
    CComPtr<IThermGroupList> children;
    check(node->get_ChildList(&children));
    forEachInList<IThermGroup>(*checkPointer(children.p), walk);
  };
  if (root) walk(root);
  return found;
}

QString fanValue(IWorkspace* workspace, const QString& group, const QString& name) {
  CComPtr<IThermSetting> setting = fanSetting(workspace, group, name);
  if (!setting) return QStringLiteral("<no setting>");
  CComVariant value;
  check(setting->get_Value(&value));
  return variantText(value);
}

}  // namespace gui_test
