#pragma once
// Helpers of the setup model tests: the record helpers, nodes made in a line,
// and a small tree to walk.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "server/common/tests/RecordTestSupport.h"
#include "server/setup/ChoiceList.h"
#include "server/setup/ChoiceNode.h"
#include "server/setup/GroupNode.h"
#include "server/setup/SettingNode.h"

namespace setup_test {

using namespace record_test;

// The server objects behind interface pointers the tests made themselves.
inline CChoiceNode* impl(IChoiceNode* p) { return static_cast<CChoiceNode*>(p); }
inline CSettingNode* impl(ISettingNode* p) { return static_cast<CSettingNode*>(p); }
inline CGroupNode* impl(IGroupNode* p) { return static_cast<CGroupNode*>(p); }
inline CChoiceList* impl(IChoiceList* p) { return static_cast<CChoiceList*>(p); }

inline CComPtr<IChoiceNode> makeChoice(const char16_t* name, SHORT value, bool isDefault = false,
                                       bool current = false) {
  CComPtr<IChoiceNode> choice;
  EXPECT_EQ(CChoiceNode::CreateInstance(&choice), S_OK);
  choice->put_Name(CComBSTR(name));
  choice->put_CmosValue(value);
  impl(choice.p)->SetDefault(isDefault ? VARIANT_TRUE : VARIANT_FALSE);
  choice->put_Current(current ? VARIANT_TRUE : VARIANT_FALSE);
  return choice;
}

struct ChoiceSpec {
  const char16_t* name;
  SHORT value;
  bool isDefault;
  bool current;
};

inline CComPtr<ISettingNode> makeSetting(const char16_t* name, const std::vector<ChoiceSpec>& choices) {
  CComPtr<ISettingNode> setting;
  EXPECT_EQ(CSettingNode::CreateInstance(&setting), S_OK);
  setting->put_Name(CComBSTR(name));
  CComPtr<IChoiceList> list;
  setting->get_ChoiceList(&list);
  for (const ChoiceSpec& spec : choices)
    list->Append(makeChoice(spec.name, spec.value, spec.isDefault, spec.current));
  return setting;
}

// A setting with choices Off (0, the default and current) and On (1).
inline CComPtr<ISettingNode> makeOnOff(const char16_t* name) {
  return makeSetting(name, {{u"Off", 0, true, true}, {u"On", 1, false, false}});
}

inline CComPtr<IGroupNode> makeGroup(const char16_t* name) {
  CComPtr<IGroupNode> group;
  EXPECT_EQ(CGroupNode::CreateInstance(&group), S_OK);
  group->put_Name(CComBSTR(name));
  return group;
}

inline std::u16string nameOf(auto* node) {
  CComBSTR name;
  EXPECT_EQ(node->get_Name(&name), S_OK);
  return std::u16string(name.view());
}

// Root "BIOS Settings" > Main (A, B) > Deep 1 > Deep 2 > Deep 3 (C).
struct SmallTree {
  CComPtr<IGroupNode> root = makeGroup(u"BIOS Settings");
  CComPtr<IGroupNode> main = makeGroup(u"Main");
  CComPtr<IGroupNode> deep1 = makeGroup(u"Deep 1");
  CComPtr<IGroupNode> deep2 = makeGroup(u"Deep 2");
  CComPtr<IGroupNode> deep3 = makeGroup(u"Deep 3");
  CComPtr<ISettingNode> a = makeOnOff(u"A");
  CComPtr<ISettingNode> b = makeSetting(u"B", {{u"Slow", 3, false, false}, {u"Fast", 7, true, true}});
  CComPtr<ISettingNode> c = makeOnOff(u"C");

  SmallTree() {
    impl(deep3.p)->AppendSetting(c);
    impl(deep2.p)->AppendChild(deep3);
    impl(deep1.p)->AppendChild(deep2);
    impl(main.p)->AppendChild(deep1);
    impl(main.p)->AppendSetting(a);
    impl(main.p)->AppendSetting(b);
    impl(root.p)->AppendChild(main);
  }
  std::vector<ISettingNode*> settings() const { return {a.p, b.p, c.p}; }
};

}  // namespace setup_test
