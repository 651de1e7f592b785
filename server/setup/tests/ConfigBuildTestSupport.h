#pragma once
// Helpers of the tree build and carry-over tests: a configuration built from
// builder-made map file bytes, the built tree written as text, and settings
// looked up by their group path.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/TextCodec.h"
#include "server/common/ListWalk.h"
#include "server/release/VeltoMapReader.h"
#include "server/setup/Config.h"
#include "server/setup/SettingNode.h"
#include "testing/TempFile.h"

namespace build_test {

struct BuiltConfig {
  HRESULT loadResult = E_FAIL;
  HRESULT buildResult = E_FAIL;
  std::unique_ptr<CVeltoMapReader> reader = std::make_unique<CVeltoMapReader>();
  CComPtr<ICmos> config;
  CConfig* own() const { return static_cast<CConfig*>(config.p); }
  CComPtr<IGroupNode> root() const {
    CComPtr<IGroupNode> root;
    EXPECT_EQ(config->get_DataTree(&root), S_OK);
    return root;
  }
};

inline CComPtr<ICmos> newConfig() {
  CComPtr<ICmos> config;
  EXPECT_EQ(CConfig::CreateInstance(&config), S_OK);
  return config;
}

// Loads the bytes through a real map file and builds a fresh configuration.
inline BuiltConfig buildFromBytes(const std::vector<std::uint8_t>& bytes) {
  BuiltConfig built;
  fixture::TempFile file(bytes);
  built.loadResult = built.reader->Load(file.wide().c_str(), u"eng");
  built.config = newConfig();
  if (SUCCEEDED(built.loadResult)) built.buildResult = built.own()->BuildFromMap(built.reader.get());
  return built;
}

inline std::string text(std::u16string_view s) { return utf16ToUtf8(std::u16string(s)); }

template <class Node>
std::string nameText(Node* node) {
  CComBSTR name;
  EXPECT_EQ(node->get_Name(&name), S_OK);
  return text(name.view());
}

inline CComPtr<ISettingList> settingsOf(IGroupNode* group) {
  CComPtr<ISettingList> list;
  EXPECT_EQ(group->get_SettingList(&list), S_OK);
  return list;
}

inline CComPtr<IGroupList> childrenOf(IGroupNode* group) {
  CComPtr<IGroupList> list;
  EXPECT_EQ(group->get_ChildList(&list), S_OK);
  return list;
}

inline CComPtr<IChoiceList> choicesOf(ISettingNode* setting) {
  CComPtr<IChoiceList> list;
  EXPECT_EQ(setting->get_ChoiceList(&list), S_OK);
  return list;
}

// "Choice" with * for the release's default and < for the current choice.
inline std::string describeChoice(IChoiceNode* choice) {
  VARIANT_BOOL isDefault = 0, current = 0;
  choice->get_Default(&isDefault);
  choice->get_Current(&current);
  return nameText(choice) + (isDefault == VARIANT_TRUE ? "*" : "") + (current == VARIANT_TRUE ? "<" : "");
}

// "Setting(L)(H){choices}": L and H when the release lets it be locked or hidden.
inline std::string describeSetting(ISettingNode* setting) {
  VARIANT_BOOL lockable = 0, hideable = 0;
  setting->get_Lockeable(&lockable);
  setting->get_Hideable(&hideable);
  std::string out =
      nameText(setting) + (lockable == VARIANT_TRUE ? "(L)" : "") + (hideable == VARIANT_TRUE ? "(H)" : "");
  std::string choices;
  walkList<IChoiceNode>(choicesOf(setting).p, [&](IChoiceNode* choice) {
    choices += (choices.empty() ? "" : ",") + describeChoice(choice);
    return S_OK;
  });
  return out + "{" + choices + "}";
}

// "Group[setting,setting|Child[...] Child[...]]".
inline std::string describeGroup(IGroupNode* group) {
  std::string settings, children;
  walkList<ISettingNode>(settingsOf(group).p, [&](ISettingNode* setting) {
    settings += (settings.empty() ? "" : ",") + describeSetting(setting);
    return S_OK;
  });
  walkList<IGroupNode>(childrenOf(group).p, [&](IGroupNode* child) {
    children += (children.empty() ? "" : " ") + describeGroup(child);
    return S_OK;
  });
  return nameText(group) + "[" + settings + (children.empty() ? "" : "|" + children) + "]";
}

// Every setting of the tree in walk order (child groups first), with the
// group path that leads to it: "Main/Advanced/Hyper-Threading".
struct PathedSetting {
  std::string path;
  CComPtr<ISettingNode> setting;
};

inline void collectSettings(IGroupNode* group, const std::string& prefix, std::vector<PathedSetting>& out) {
  walkList<IGroupNode>(childrenOf(group).p, [&](IGroupNode* child) {
    collectSettings(child, prefix + nameText(child) + "/", out);
    return S_OK;
  });
  walkList<ISettingNode>(settingsOf(group).p, [&](ISettingNode* setting) {
    out.push_back({prefix + nameText(setting), setting});
    return S_OK;
  });
}

inline std::vector<PathedSetting> allSettings(IGroupNode* root) {
  std::vector<PathedSetting> out;
  collectSettings(root, "", out);
  return out;
}

// The setting at the path under the root; fails the test when there is none.
inline CSettingNode* settingAt(IGroupNode* root, const std::string& path) {
  for (const PathedSetting& entry : allSettings(root)) {
    if (entry.path == path) return static_cast<CSettingNode*>(entry.setting.p);
  }
  ADD_FAILURE() << "no setting at " << path;
  return nullptr;
}

inline std::string currentChoiceName(ISettingNode* setting) {
  CComPtr<IChoiceNode> current;
  if (FAILED(setting->get_CurrentChoice(&current)) || !current) return "(none)";
  return nameText(current.p);
}

}  // namespace build_test
