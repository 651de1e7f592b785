// Carrying the user's setup settings from the tree of one release to the
// tree of another: builder-made releases that keep, rename, drop and change
// settings and choices, and hand-made old trees for the lookup rules.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "server/release/tests/ReleaseTestSupport.h"
#include "server/setup/tests/ConfigBuildTestSupport.h"
#include "server/setup/tests/SetupTestSupport.h"
#include "testing/builders/IfrBuilder.h"
#include "testing/builders/StringTokens.h"

using namespace build_test;

namespace {

constexpr GUID kStore = makeGuid("A04A27F4-DF00-4D42-B552-39511302113D");

struct OptionDef {
  std::u16string text;
  std::uint16_t value;
  bool isDefault = false;
};

struct SettingDef {
  std::u16string prompt;
  std::uint16_t questionId;
  std::vector<OptionDef> options;
};

struct GroupDef {
  std::u16string name;
  std::vector<SettingDef> settings;
};

using ReleaseDef = std::vector<GroupDef>;

// One form per group, one one-of question per setting, over one store.
std::vector<std::uint8_t> releaseBytes(const ReleaseDef& release) {
  fixture::StringTokens strings;
  fixture::IfrBuilder forms;
  forms.formSet(kStore, strings.token(u"Setup"));
  std::uint16_t formId = 1;
  for (const GroupDef& group : release) {
    forms.form(formId++, strings.token(group.name));
    for (const SettingDef& setting : group.settings) {
      forms.oneOf(setting.questionId, 1, strings.token(setting.prompt));
      for (const OptionDef& option : setting.options) {
        forms.option(strings.token(option.text), option.value, option.isDefault ? 1 : 0);
      }
      forms.endOneOf();
    }
    forms.endForm();
  }
  forms.endFormSet();
  const auto hiiExport =
      fixture::FormsExportBuilder().table(release_test::table(kStore, forms.pack(), strings.packs())).bytes();
  return release_test::minimalMap(hiiExport).bytes();
}

ReleaseDef baseRelease() {
  return {{u"Main",
           {{u"Boot Mode", 0, {{u"Legacy", 0, true}, {u"UEFI", 1}}},
            {u"Fan", 1, {{u"Quiet", 0, true}, {u"Normal", 1}, {u"Loud", 2}}}}},
          {u"Power", {{{u"Wake", 2, {{u"Off", 0, true}, {u"On", 1}}}}}}};
}

SettingDef& settingOf(ReleaseDef& release, const std::u16string& prompt) {
  for (GroupDef& group : release) {
    for (SettingDef& setting : group.settings) {
      if (setting.prompt == prompt) return setting;
    }
  }
  throw std::logic_error("no such setting in the release");
}

BuiltConfig built(const ReleaseDef& release) {
  BuiltConfig config = buildFromBytes(releaseBytes(release));
  EXPECT_EQ(config.loadResult, S_OK);
  EXPECT_EQ(config.buildResult, S_OK);
  return config;
}

// What the user did in the old workspace.
void choose(IGroupNode* root, const std::string& path, const char16_t* choiceName) {
  CSettingNode* setting = settingAt(root, path);
  ASSERT_NE(setting, nullptr);
  CComPtr<IChoiceNode> wanted;
  walkList<IChoiceNode>(choicesOf(setting).p, [&](IChoiceNode* choice) {
    if (nameText(choice) != text(choiceName)) return S_OK;
    wanted = choice;
    return S_FALSE;
  });
  ASSERT_NE(wanted.p, nullptr);
  ASSERT_EQ(setting->put_CurrentChoice(wanted), S_OK);
}

void lock(IGroupNode* root, const std::string& path) { settingAt(root, path)->put_Locked(VARIANT_TRUE); }
void hide(IGroupNode* root, const std::string& path) { settingAt(root, path)->put_Hidden(VARIANT_TRUE); }

struct CarryCase {
  const char* name;
  std::function<void(ReleaseDef&)> changeRelease;
  std::function<void(IGroupNode*)> userEdits;
  std::string newPath;
  std::string current;
  bool needsReview;
  bool locked;
  bool hidden;
};

class CarryOverBetweenReleases : public ::testing::TestWithParam<CarryCase> {};

TEST_P(CarryOverBetweenReleases, CarriesTheUserStateOrMarksForReview) {
  const CarryCase& c = GetParam();
  const BuiltConfig old = built(baseRelease());
  c.userEdits(old.root());
  ReleaseDef next = baseRelease();
  c.changeRelease(next);
  const BuiltConfig fresh = built(next);

  ASSERT_EQ(fresh.own()->CarryOverSettings(old.root()), S_OK);
  CSettingNode* setting = settingAt(fresh.root(), c.newPath);
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(currentChoiceName(setting), c.current);
  EXPECT_EQ(setting->m_bNeedsReview, c.needsReview ? VARIANT_TRUE : VARIANT_FALSE);
  EXPECT_EQ(setting->m_bLocked, c.locked ? VARIANT_TRUE : VARIANT_FALSE);
  EXPECT_EQ(setting->m_bHidden, c.hidden ? VARIANT_TRUE : VARIANT_FALSE);
  EXPECT_EQ(fresh.own()->m_bRequiresSave, VARIANT_TRUE);
}

const auto kSameRelease = [](ReleaseDef&) {};
const auto kNoEdits = [](IGroupNode*) {};

INSTANTIATE_TEST_SUITE_P(
    Table, CarryOverBetweenReleases,
    ::testing::Values(
        CarryCase{"DefaultLeftAloneComesOverWithItsLock", kSameRelease,
                  [](IGroupNode* root) { lock(root, "Main/Fan"); }, "Main/Fan", "Quiet", false, true, false},
        CarryCase{"ChangedChoiceComesOverAndIsReviewed", kSameRelease,
                  [](IGroupNode* root) {
                    choose(root, "Main/Boot Mode", u"UEFI");
                    hide(root, "Main/Boot Mode");
                  },
                  "Main/Boot Mode", "UEFI", true, false, true},
        CarryCase{"RenamedGroupIsNotFound", [](ReleaseDef& r) { r[0].name = u"Chipset"; },
                  [](IGroupNode* root) {
                    choose(root, "Main/Fan", u"Loud");
                    lock(root, "Main/Fan");
                  },
                  "Chipset/Fan", "Quiet", true, false, false},
        CarryCase{"RenamedSettingIsNotFound",
                  [](ReleaseDef& r) { settingOf(r, u"Fan").prompt = u"Fan Mode"; },
                  [](IGroupNode* root) { choose(root, "Main/Fan", u"Loud"); }, "Main/Fan Mode", "Quiet", true,
                  false, false},
        CarryCase{"SettingNewInTheReleaseIsReviewed",
                  [](ReleaseDef& r) {
                    r[1].settings.push_back({u"Wake Timer", 3, {{u"Off", 0, true}, {u"On", 1}}});
                  },
                  kNoEdits, "Power/Wake Timer", "Off", true, false, false},
        CarryCase{"AddedChoiceKeepsTheOldChoiceAndIsReviewed",
                  [](ReleaseDef& r) {
                    settingOf(r, u"Fan").options.push_back({u"Turbo", 3});
                  },
                  [](IGroupNode* root) {
                    choose(root, "Main/Fan", u"Loud");
                    lock(root, "Main/Fan");
                  },
                  "Main/Fan", "Loud", true, true, false},
        CarryCase{"AddedChoiceBesideAnUntouchedDefaultIsReviewed",
                  [](ReleaseDef& r) {
                    settingOf(r, u"Fan").options.push_back({u"Turbo", 3});
                  },
                  kNoEdits, "Main/Fan", "Quiet", true, false, false},
        CarryCase{"DroppedChoiceTakesNothingOver",
                  [](ReleaseDef& r) { settingOf(r, u"Fan").options.pop_back(); },
                  [](IGroupNode* root) {
                    choose(root, "Main/Fan", u"Loud");
                    lock(root, "Main/Fan");
                  },
                  "Main/Fan", "Quiet", true, false, false},
        CarryCase{"ChoiceRenamedOnlyInCaseIsOfferedButNotTaken",
                  [](ReleaseDef& r) { settingOf(r, u"Fan").options[2].text = u"LOUD"; },
                  [](IGroupNode* root) {
                    choose(root, "Main/Fan", u"Loud");
                    hide(root, "Main/Fan");
                  },
                  "Main/Fan", "Quiet", true, false, true},
        CarryCase{"ChoiceWithANewValueComesOverByName",
                  [](ReleaseDef& r) { settingOf(r, u"Wake").options[1].value = 7; },
                  [](IGroupNode* root) { choose(root, "Power/Wake", u"On"); }, "Power/Wake", "On", true,
                  false, false},
        CarryCase{"NewDefaultTakesTheOldDefaultChoiceWithoutReview",
                  [](ReleaseDef& r) {
                    settingOf(r, u"Boot Mode").options[0].isDefault = false;
                    settingOf(r, u"Boot Mode").options[1].isDefault = true;
                  },
                  kNoEdits, "Main/Boot Mode", "Legacy", false, false, false}),
    [](const ::testing::TestParamInfo<CarryCase>& info) { return info.param.name; });

TEST(CarryOver, SameReleaseWithoutEditsMarksNothingForReview) {
  const BuiltConfig old = built(baseRelease());
  const BuiltConfig fresh = built(baseRelease());
  ASSERT_EQ(fresh.own()->CarryOverSettings(old.root()), S_OK);
  VARIANT_BOOL review = VARIANT_TRUE;
  EXPECT_EQ(fresh.config->get_NeedsReview(&review), S_OK);
  EXPECT_EQ(review, VARIANT_FALSE);
  EXPECT_EQ(describeGroup(fresh.root()), describeGroup(old.root()));
}

TEST(CarryOver, AnOldSettingWithoutCurrentChoiceIsReviewedAndTheRestGoesOn) {
  ReleaseDef release = baseRelease();
  // A question without a default: no choice is current after the build.
  settingOf(release, u"Boot Mode").options[0].isDefault = false;
  const BuiltConfig old = built(release);
  lock(old.root(), "Main/Boot Mode");
  choose(old.root(), "Power/Wake", u"On");
  const BuiltConfig fresh = built(baseRelease());

  ASSERT_EQ(fresh.own()->CarryOverSettings(old.root()), S_OK);
  CSettingNode* bootMode = settingAt(fresh.root(), "Main/Boot Mode");
  EXPECT_EQ(currentChoiceName(bootMode), "Legacy");
  EXPECT_EQ(bootMode->m_bNeedsReview, VARIANT_TRUE);
  EXPECT_EQ(bootMode->m_bLocked, VARIANT_FALSE);
  EXPECT_EQ(currentChoiceName(settingAt(fresh.root(), "Power/Wake")), "On");
  EXPECT_EQ(settingAt(fresh.root(), "Main/Fan")->m_bNeedsReview, VARIANT_FALSE);
}

TEST(CarryOver, RefusesANullOldTreeAndAConfigurationWithoutTree) {
  const BuiltConfig fresh = built(baseRelease());
  EXPECT_EQ(fresh.own()->CarryOverSettings(nullptr), E_POINTER);
  CComPtr<ICmos> empty = newConfig();
  EXPECT_EQ(static_cast<CConfig*>(empty.p)->CarryOverSettings(fresh.root()), E_FAIL);
}

TEST(CarryOver, WorksOnATreeLoadedFromAWorkspaceRecord) {
  const BuiltConfig old = built(baseRelease());
  choose(old.root(), "Main/Fan", u"Loud");
  const BuiltConfig fresh = built(baseRelease());
  CComPtr<ICmos> loaded = newConfig();
  ASSERT_EQ(setup_test::loadFrom(loaded.p, setup_test::savedBytes(fresh.config.p)), S_OK);

  ASSERT_EQ(static_cast<CConfig*>(loaded.p)->CarryOverSettings(old.root()), S_OK);
  CComPtr<IGroupNode> root;
  ASSERT_EQ(loaded->get_DataTree(&root), S_OK);
  CSettingNode* fan = settingAt(root, "Main/Fan");
  EXPECT_EQ(currentChoiceName(fan), "Loud");
  EXPECT_EQ(fan->m_bNeedsReview, VARIANT_TRUE);
}

TEST(CarryOver, AFailingCallInTheOldTreeStopsTheCarryOverWithItsCode) {
  const BuiltConfig old = built(baseRelease());
  CComPtr<IGroupNode> firstGroup;
  childrenOf(old.root())->GetFirst(&firstGroup);
  // A group that is not valid refuses its lists.
  setup_test::impl(firstGroup.p)->m_bValid = VARIANT_FALSE;
  const BuiltConfig fresh = built(baseRelease());
  EXPECT_EQ(fresh.own()->CarryOverSettings(old.root()), E_FAIL);
}

// Lookups against hand-made old trees.
using setup_test::makeGroup;
using setup_test::makeSetting;

struct HandTree {
  CComPtr<IGroupNode> root = makeGroup(u"BIOS Settings");
  CComPtr<IGroupNode> add(IGroupNode* parent, const char16_t* name) {
    CComPtr<IGroupNode> group = makeGroup(name);
    setup_test::impl(parent)->AppendChild(group);
    return group;
  }
  CComPtr<ISettingNode> addSetting(IGroupNode* group, const char16_t* name, const char16_t* keyword = u"") {
    CComPtr<ISettingNode> setting = makeSetting(name, {{u"Off", 0, true, true}, {u"On", 1, false, false}});
    setting->put_BiosKeyword(CComBSTR(keyword));
    setup_test::impl(group)->AppendSetting(setting);
    return setting;
  }
};

TEST(FindMatch, TheFirstGroupOfTheNameThatHoldsTheSettingWinsDepthFirst) {
  HandTree old;
  CComPtr<IGroupNode> outer = old.add(old.root, u"Main");
  CComPtr<IGroupNode> nested = old.add(outer, u"Main");
  old.addSetting(outer, u"Other");
  CComPtr<ISettingNode> deep = old.addSetting(nested, u"Fan");
  CComPtr<IGroupNode> later = old.add(old.root, u"Main");
  old.addSetting(later, u"Fan");

  const BuiltConfig fresh = built(baseRelease());
  CComPtr<IGroupNode> main;
  childrenOf(fresh.root())->GetFirst(&main);
  CComPtr<ISettingNode> found;
  EXPECT_EQ(settingAt(fresh.root(), "Main/Fan")->FindMatch(old.root, main, &found), S_OK);
  EXPECT_EQ(found.p, deep.p);
}

TEST(FindMatch, KeywordsWinOverNamesWhenBothTreesHaveThem) {
  HandTree old;
  CComPtr<IGroupNode> main = old.add(old.root, u"Main");
  old.addSetting(main, u"Fan");
  CComPtr<IGroupNode> elsewhere = old.add(old.root, u"Cooling");
  CComPtr<ISettingNode> keyed = old.addSetting(elsewhere, u"Fan Speed", u"FANMODE");

  const BuiltConfig fresh = built(baseRelease());
  CSettingNode* fan = settingAt(fresh.root(), "Main/Fan");
  CComPtr<IGroupNode> group;
  childrenOf(fresh.root())->GetFirst(&group);
  fan->put_BiosKeyword(CComBSTR(u"FANMODE"));
  CComPtr<ISettingNode> found;
  EXPECT_EQ(fan->FindMatch(old.root, group, &found), S_OK);
  EXPECT_EQ(found.p, keyed.p);

  // A keyword the old tree lacks finds nothing, even where the name would.
  fan->put_BiosKeyword(CComBSTR(u"OTHER"));
  found.Release();
  EXPECT_EQ(fan->FindMatch(old.root, group, &found), S_FALSE);
  EXPECT_EQ(found.p, nullptr);
}

TEST(FindMatch, AKeywordFallsBackToNamesWhenTheOldTreeHasNone) {
  HandTree old;
  CComPtr<IGroupNode> main = old.add(old.root, u"Main");
  CComPtr<ISettingNode> byName = old.addSetting(main, u"Fan");
  const BuiltConfig fresh = built(baseRelease());
  CSettingNode* fan = settingAt(fresh.root(), "Main/Fan");
  fan->put_BiosKeyword(CComBSTR(u"FANMODE"));
  CComPtr<IGroupNode> group;
  childrenOf(fresh.root())->GetFirst(&group);
  CComPtr<ISettingNode> found;
  EXPECT_EQ(fan->FindMatch(old.root, group, &found), S_OK);
  EXPECT_EQ(found.p, byName.p);
}

TEST(FindMatch, NamesAreComparedCaseSensitively) {
  HandTree old;
  old.addSetting(old.add(old.root, u"main"), u"Fan");
  old.addSetting(old.add(old.root, u"Main"), u"fan");
  const BuiltConfig fresh = built(baseRelease());
  CComPtr<IGroupNode> group;
  childrenOf(fresh.root())->GetFirst(&group);
  CComPtr<ISettingNode> found;
  EXPECT_EQ(settingAt(fresh.root(), "Main/Fan")->FindMatch(old.root, group, &found), S_FALSE);
}

TEST(FindMatch, RefusesNullArguments) {
  const BuiltConfig fresh = built(baseRelease());
  CSettingNode* fan = settingAt(fresh.root(), "Main/Fan");
  CComPtr<IGroupNode> root = fresh.root();
  CComPtr<ISettingNode> found;
  EXPECT_EQ(fan->FindMatch(nullptr, root, &found), E_POINTER);
  EXPECT_EQ(fan->FindMatch(root, nullptr, &found), E_POINTER);
  EXPECT_EQ(fan->FindMatch(root, root, nullptr), E_POINTER);
}

// CompareChoices and CompareWith against hand-made old settings.
struct CompareCase {
  const char* name;
  std::vector<setup_test::ChoiceSpec> oldChoices;
  BYTE sameSet;
  BYTE offered;
  DWORD flags;
};

class CompareAgainstOldSetting : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareAgainstOldSetting, GivesTheBytesAndFlags) {
  const CompareCase& c = GetParam();
  const BuiltConfig fresh = built(baseRelease());
  CSettingNode* fan = settingAt(fresh.root(), "Main/Fan");  // Quiet*, Normal, Loud
  CComPtr<ISettingNode> old = makeSetting(u"Fan", c.oldChoices);
  BYTE sameSet = 9, offered = 9;
  EXPECT_EQ(fan->CompareChoices(old, &sameSet, &offered), S_OK);
  EXPECT_EQ(sameSet, c.sameSet);
  EXPECT_EQ(offered, c.offered);
  DWORD flags = 99;
  EXPECT_EQ(fan->CompareWith(old, &flags), S_OK);
  EXPECT_EQ(flags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompareAgainstOldSetting,
    ::testing::Values(
        CompareCase{"SameChoicesAtDefault",
                    {{u"Quiet", 0, true, true}, {u"Normal", 1, false, false}, {u"Loud", 2, false, false}},
                    1,
                    1,
                    2},
        CompareCase{"SameChoicesAwayFromDefault",
                    {{u"Quiet", 0, true, false}, {u"Normal", 1, false, false}, {u"Loud", 2, false, true}},
                    1,
                    1,
                    3},
        CompareCase{"NamesDifferingInCaseOnly",
                    {{u"QUIET", 0, true, true}, {u"normal", 1, false, false}, {u"Loud", 2, false, false}},
                    1,
                    1,
                    2},
        CompareCase{"FewerChoices", {{u"Quiet", 0, true, true}, {u"Loud", 2, false, false}}, 0, 1, 3},
        CompareCase{"SameCountOtherNames",
                    {{u"Quiet", 0, true, true}, {u"Normal", 1, false, false}, {u"Max", 2, false, false}},
                    0,
                    1,
                    3},
        CompareCase{"CurrentNotOffered", {{u"Silent", 0, true, true}, {u"Loud", 2, false, false}}, 0, 0, 1},
        CompareCase{"NoCurrentChoice",
                    {{u"Quiet", 0, true, false}, {u"Normal", 1, false, false}, {u"Loud", 2, false, false}},
                    1,
                    0,
                    1},
        CompareCase{"NoChoicesAtAll", {}, 0, 0, 1}),
    [](const ::testing::TestParamInfo<CompareCase>& info) { return info.param.name; });

TEST(TransferChoice, CopiesBothMarksUnchangedWithoutLookingAtTheRelease) {
  const BuiltConfig fresh = built(baseRelease());
  CSettingNode* fan = settingAt(fresh.root(), "Main/Fan");
  CSettingNode* old =
      setup_test::impl(makeSetting(u"Fan", {{u"Quiet", 0, true, false}, {u"Loud", 2, false, true}}).Detach());
  CComPtr<ISettingNode> oldHolder;
  oldHolder.Attach(old);
  // Both marks at once cannot be made through the setters.
  old->m_bLocked = VARIANT_TRUE;
  old->m_bHidden = VARIANT_TRUE;
  fan->m_bRequiresSave = VARIANT_FALSE;
  EXPECT_EQ(fan->m_bLockeable, VARIANT_FALSE);
  EXPECT_EQ(fan->TransferChoice(old), S_OK);
  EXPECT_EQ(fan->m_bLocked, VARIANT_TRUE);
  EXPECT_EQ(fan->m_bHidden, VARIANT_TRUE);
  EXPECT_EQ(currentChoiceName(fan), "Loud");
}

TEST(TransferChoice, AnswersSFalseWhenTheNameIsNotOfferedExactly) {
  const BuiltConfig fresh = built(baseRelease());
  CSettingNode* fan = settingAt(fresh.root(), "Main/Fan");
  CComPtr<ISettingNode> old = makeSetting(u"Fan", {{u"Quiet", 0, true, false}, {u"loud", 2, false, true}});
  EXPECT_EQ(fan->TransferChoice(old), S_FALSE);
  EXPECT_EQ(currentChoiceName(fan), "Quiet");
  EXPECT_EQ(fan->TransferChoice(nullptr), E_POINTER);
}

}  // namespace
