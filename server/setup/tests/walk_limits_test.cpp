// Walks over a setup tree stop at the deepest tree a release gives: a group
// that a client made its own child (so the tree never ends) fails each walk
// with E_FAIL instead of exhausting the stack.

#include <gtest/gtest.h>

#include <functional>

#include "server/setup/Config.h"
#include "server/setup/SettingCarryOverSearch.h"
#include "server/setup/SetupTreeWalk.h"
#include "server/setup/tests/SetupTestSupport.h"
#include "server/setup/tests/VariableImageTestSupport.h"

using namespace setup_test;

namespace {

constexpr GUID kVendor = makeGuid("{EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9}");

// "Loop" holds the setting "Mode" (no keyword, variable "Setup") and, as
// its children, itself `times` times: twice, a walk that went on past a
// failing child would take 2^depth steps. The loop is broken again at the
// end, so that the nodes are freed.
struct LoopingTree {
  CComPtr<IGroupNode> loop = makeGroup(u"Loop");
  CComPtr<ISettingNode> mode = makeOnOff(u"Mode");
  int times;

  explicit LoopingTree(int times) : times(times) {
    impl(mode.p)->m_bstrVariableName = CComBSTR(u"Setup");
    impl(mode.p)->m_VariableGuid = kVendor;
    impl(loop.p)->AppendSetting(mode);
    for (int i = 0; i < times; ++i) impl(loop.p)->AppendChild(loop);
  }
  ~LoopingTree() {
    for (int i = 0; i < times; ++i) impl(loop.p)->m_spChildList->PopBack();
  }
};

CComPtr<ICmos> configOver(IGroupNode* root) {
  CComPtr<ICmos> config;
  EXPECT_EQ(CConfig::CreateInstance(&config), S_OK);
  CConfig* own = static_cast<CConfig*>(config.p);
  own->m_spDataTree = root;
  own->m_bValid = VARIANT_TRUE;
  EXPECT_EQ(own->AddVariableRecord(kVendor, CComBSTR(u"Setup"), 16), S_OK);
  return config;
}

// A plain tree whose one setting "Main/Mode" looks for its counterpart by
// keyword or by name; the loop holds neither.
CComPtr<IGroupNode> plainTree(const char16_t* keyword) {
  CComPtr<IGroupNode> root = makeGroup(u"Root");
  CComPtr<IGroupNode> main = makeGroup(u"Main");
  CComPtr<ISettingNode> mode = makeOnOff(u"Mode");
  mode->put_BiosKeyword(CComBSTR(keyword));
  impl(main.p)->AppendSetting(mode);
  impl(root.p)->AppendChild(main);
  return root;
}

HRESULT variableImageOf(IGroupNode* root) {
  CComPtr<ICmos> config = configOver(root);
  return image_test::imagesOf(static_cast<CConfig*>(config.p)).result;
}

HRESULT carryOver(IGroupNode* newRoot, IGroupNode* oldRoot) {
  CComPtr<ICmos> config = configOver(newRoot);
  return static_cast<CConfig*>(config.p)->CarryOverSettings(oldRoot);
}

struct WalkCase {
  const char* name;
  std::function<HRESULT(IGroupNode* loop)> walk;
};

class EndlessTree : public testing::TestWithParam<WalkCase> {};

TEST_P(EndlessTree, FailsTheWalk) {
  for (const int times : {1, 2}) {
    LoopingTree tree(times);
    EXPECT_EQ(GetParam().walk(tree.loop), E_FAIL) << "holding itself " << times << " times";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Walks, EndlessTree,
    testing::Values(
        WalkCase{"RestoreDefaults", [](IGroupNode* g) { return configOver(g)->RestoreTavixDefaults(); }},
        WalkCase{"NeedsReview",
                 [](IGroupNode* g) {
                   VARIANT_BOOL review = VARIANT_FALSE;
                   return configOver(g)->get_NeedsReview(&review);
                 }},
        WalkCase{"ClearReviewFlags", [](IGroupNode* g) { return configOver(g)->ClearAllReviewFlags(); }},
        WalkCase{"ClearLockHide", [](IGroupNode* g) { return configOver(g)->ClearLockHideSettings(); }},
        WalkCase{"HasKeyword",
                 [](IGroupNode* g) {
                   VARIANT_BOOL flag = VARIANT_FALSE;
                   return setup_tree::hasKeyword(g, &flag);
                 }},
        WalkCase{"FindByKeyword",
                 [](IGroupNode* g) {
                   CComPtr<ISettingNode> found;
                   return carry_over::findByKeyword(g, u"none", found);
                 }},
        WalkCase{"FindByName",
                 [](IGroupNode* g) {
                   CComPtr<ISettingNode> found;
                   return carry_over::findByName(g, u"Main", u"Mode", found);
                 }},
        WalkCase{"VariableImage", [](IGroupNode* g) { return variableImageOf(g); }},
        WalkCase{"CarryOverOfTheTree", [](IGroupNode* g) { return carryOver(g, makeGroup(u"Old")); }},
        WalkCase{"CarryOverByKeywordFromTheTree",
                 [](IGroupNode* g) { return carryOver(plainTree(u"MD"), g); }},
        WalkCase{"CarryOverByNameFromTheTree", [](IGroupNode* g) { return carryOver(plainTree(u""), g); }},
        WalkCase{"Save",
                 [](IGroupNode* g) {
                   CComPtr<IPersistStreamInit> persist;
                   EXPECT_EQ(
                       g->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist)),
                       S_OK);
                   return persist->Save(newStream(), FALSE);
                 }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
