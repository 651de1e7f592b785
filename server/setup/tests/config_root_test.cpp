// The configuration root: its whole-tree commands and its variable records.

#include <gtest/gtest.h>

#include "server/setup/Config.h"
#include "server/setup/tests/SetupTestSupport.h"

using namespace setup_test;

namespace {

constexpr GUID kMain = makeGuid("{A04A27F4-DF00-4D42-B552-39511302113D}");
constexpr GUID kOther = makeGuid("{4599D26F-1A11-49B8-B91F-858745CFF824}");

struct ConfigWithTree {
  SmallTree tree;
  CComPtr<ICmos> config;
  ConfigWithTree() {
    EXPECT_EQ(CConfig::CreateInstance(&config), S_OK);
    own()->m_spDataTree = tree.root;
    own()->m_bValid = VARIANT_TRUE;
  }
  CConfig* own() const { return static_cast<CConfig*>(config.p); }
};

VARIANT_BOOL flagOf(ISettingNode* setting, HRESULT (ISettingNode::*get)(VARIANT_BOOL*)) {
  VARIANT_BOOL flag = 0;
  EXPECT_EQ((setting->*get)(&flag), S_OK);
  return flag;
}

}  // namespace

TEST(ConfigRoot, StartsNotValidWithoutTree) {
  CComPtr<ICmos> config;
  ASSERT_EQ(CConfig::CreateInstance(&config), S_OK);
  VARIANT_BOOL valid = -1;
  ASSERT_EQ(config->get_Valid(&valid), S_OK);
  EXPECT_EQ(valid, VARIANT_FALSE);
  CComPtr<IGroupNode> root;
  ASSERT_EQ(config->get_DataTree(&root), S_OK);
  EXPECT_EQ(root.p, nullptr);
  EXPECT_EQ(config->get_DataTree(nullptr), E_POINTER);
  EXPECT_EQ(config->get_Valid(nullptr), E_POINTER);
  EXPECT_EQ(config->get_NeedsReview(nullptr), E_POINTER);
  EXPECT_EQ(dirtyOf(config.p), S_OK);
  ULONG count = 9;
  auto* own = static_cast<CConfig*>(config.p);
  EXPECT_EQ(own->GetVariableCount(nullptr), E_INVALIDARG);
  ASSERT_EQ(own->GetVariableCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
}

TEST(ConfigRoot, WholeTreeCommandsWithoutTreeAreRefused) {
  CComPtr<ICmos> config;
  ASSERT_EQ(CConfig::CreateInstance(&config), S_OK);
  VARIANT_BOOL review = 7;
  EXPECT_EQ(config->RestoreTavixDefaults(), E_POINTER);
  EXPECT_EQ(config->ClearAllReviewFlags(), E_POINTER);
  EXPECT_EQ(config->ClearLockHideSettings(), E_POINTER);
  EXPECT_EQ(config->get_NeedsReview(&review), E_POINTER);
  EXPECT_EQ(review, 7);
}

TEST(ConfigRoot, ReviewFlagsAreFoundAndClearedAtAnyDepth) {
  ConfigWithTree c;
  c.own()->m_bRequiresSave = VARIANT_FALSE;
  VARIANT_BOOL review = -1;
  ASSERT_EQ(c.config->get_NeedsReview(&review), S_OK);
  EXPECT_EQ(review, VARIANT_FALSE);
  c.tree.c->put_NeedsReview(VARIANT_TRUE);  // three groups deep
  ASSERT_EQ(c.config->get_NeedsReview(&review), S_OK);
  EXPECT_EQ(review, VARIANT_TRUE);
  ASSERT_EQ(c.config->ClearAllReviewFlags(), S_OK);
  ASSERT_EQ(c.config->get_NeedsReview(&review), S_OK);
  EXPECT_EQ(review, VARIANT_FALSE);
  EXPECT_EQ(c.own()->m_bRequiresSave, VARIANT_FALSE);
}

TEST(ConfigRoot, ClearLockHideReachesEverySetting) {
  ConfigWithTree c;
  c.tree.a->put_Locked(VARIANT_TRUE);
  c.tree.b->put_Hidden(VARIANT_TRUE);
  c.tree.c->put_Locked(VARIANT_TRUE);
  ASSERT_EQ(c.config->ClearLockHideSettings(), S_OK);
  for (ISettingNode* setting : c.tree.settings()) {
    EXPECT_EQ(flagOf(setting, &ISettingNode::get_Locked), VARIANT_FALSE);
    EXPECT_EQ(flagOf(setting, &ISettingNode::get_Hidden), VARIANT_FALSE);
  }
}

TEST(ConfigRoot, RestoreDefaultsMakesEachDefaultCurrent) {
  ConfigWithTree c;
  c.tree.a->put_CurrentChoice(makeChoice(u"On", 1));
  c.tree.b->put_CurrentChoice(makeChoice(u"Slow", 3));
  CComPtr<ISettingNode> noDefault = makeSetting(u"N", {{u"X", 0, false, true}, {u"Y", 1, false, false}});
  impl(c.tree.deep2.p)->AppendSetting(noDefault);
  c.own()->m_bRequiresSave = VARIANT_FALSE;

  ASSERT_EQ(c.config->RestoreTavixDefaults(), S_OK);
  EXPECT_EQ(c.own()->m_bRequiresSave, VARIANT_TRUE);
  const std::pair<ISettingNode*, const char16_t*> expected[] = {
      {c.tree.a, u"Off"}, {c.tree.b, u"Fast"}, {c.tree.c, u"Off"}};
  for (const auto& [setting, name] : expected) {
    CComPtr<IChoiceNode> current;
    ASSERT_EQ(setting->get_CurrentChoice(&current), S_OK);
    EXPECT_EQ(nameOf(current.p), name);
  }
  CComPtr<IChoiceNode> current;
  EXPECT_EQ(noDefault->get_CurrentChoice(&current), E_FAIL);
}

TEST(ConfigRoot, AWalkStopsAtTheFirstFailure) {
  ConfigWithTree c;
  impl(c.tree.deep1.p)->m_bValid = VARIANT_FALSE;  // its lists are refused
  c.own()->m_bRequiresSave = VARIANT_FALSE;
  EXPECT_EQ(c.config->RestoreTavixDefaults(), E_FAIL);
  EXPECT_EQ(c.own()->m_bRequiresSave, VARIANT_FALSE);
  VARIANT_BOOL review = 7;
  EXPECT_EQ(c.config->get_NeedsReview(&review), E_FAIL);
  EXPECT_EQ(review, 7);
}

struct RecordCase {
  const char* name;
  GUID guid;
  const char16_t* variable;
  std::size_t recordsAfter;
};

class VariableRecords : public testing::TestWithParam<RecordCase> {};

// The configuration already holds "Setup" of kMain (size 100).
TEST_P(VariableRecords, AreKeyedByVendorGuidAndName) {
  const RecordCase& c = GetParam();
  CComPtr<ICmos> config;
  ASSERT_EQ(CConfig::CreateInstance(&config), S_OK);
  auto* own = static_cast<CConfig*>(config.p);
  ASSERT_EQ(own->AddVariableRecord(kMain, CComBSTR(u"Setup"), 100), S_OK);
  ASSERT_EQ(own->AddVariableRecord(c.guid, CComBSTR(c.variable), 8), S_OK);
  ASSERT_EQ(own->VariableRecords().size(), c.recordsAfter);
  EXPECT_EQ(own->VariableRecords()[0].Size, 100u);
  EXPECT_EQ(own->VariableRecords()[0].Name.view(), u"Setup");
  if (c.recordsAfter == 2) {
    EXPECT_EQ(own->VariableRecords()[1].Name.view(), c.variable);
    EXPECT_EQ(own->VariableRecords()[1].VendorGuid, c.guid);
    EXPECT_EQ(own->VariableRecords()[1].Size, 8u);
  }
}

INSTANTIATE_TEST_SUITE_P(Add, VariableRecords,
                         testing::Values(RecordCase{"SameGuidAndNameIsKnown", kMain, u"Setup", 1},
                                         RecordCase{"SameGuidOtherNameIsNew", kMain, u"SetupExtra", 2},
                                         RecordCase{"NameOfOtherCaseIsNew", kMain, u"setup", 2},
                                         RecordCase{"OtherGuidSameNameIsNew", kOther, u"Setup", 2}),
                         [](const auto& info) { return info.param.name; });
