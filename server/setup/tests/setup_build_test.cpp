// Building the setup tree of a configuration from a release: the realistic
// builder-made release end to end, and hand-made form models for the cases a
// release rarely shows.

#include <gtest/gtest.h>

#include <memory>

#include "server/release/MFGroup.h"
#include "server/release/tests/ReleaseTestSupport.h"
#include "server/setup/ChoiceNode.h"
#include "server/setup/GroupNode.h"
#include "server/setup/tests/ConfigBuildTestSupport.h"
#include "server/setup/tests/SetupTestSupport.h"
#include "testing/builders/RealisticRelease.h"

using namespace build_test;
using fixture::RealisticRelease;

namespace {

// Checks how a configuration's setup tree is built from a release. The realistic tests hand the
// bytes of a RealisticRelease to buildFromBytes, then compare the resulting tree as one line of
// text, its settings field by field and its list of variable records. The BuildGroups tests skip
// the loading: a ModelBuild holds a new configuration, a root and a group list, and the list has
// to be filled before build() runs. Tables of parameters cover the setting fields and the models
// that the build refuses.
const std::string kRealisticTree =
    "BIOS Settings[|Main[Language{English*<,Deutsch,Francais},[CHECKBOX] Quiet Boot{CHECKED*<,UNCHECKED}"
    "|Advanced[Hyper-Threading(L){Enabled*<,Disabled},Fan Threshold{0,5*<,10}"
    "|CPU[[CHECKBOX] Turbo(H){CHECKED,UNCHECKED*<}|Chipset[Memory Remap{Enabled,Disabled*<}]]]"
    " Boot[|Boot Order[Boot Order 1{HDD*<,CD,USB,Network},Boot Order 2{HDD,CD*<,USB,Network},"
    "Boot Order 3{HDD,CD,USB*<,Network}]]]"
    " Power[Wake on LAN{Enabled,Disabled*<}]]";

TEST(RealisticReleaseBuild, GivesTheExpectedGroupsSettingsAndChoices) {
  const BuiltConfig built = buildFromBytes(RealisticRelease().bytes());
  // The assertions stop the test here if loading or building failed, so the tree is not walked
  // after a failed step.
  ASSERT_EQ(built.loadResult, S_OK);
  ASSERT_EQ(built.buildResult, S_OK);
  // In the text a group is name[settings|subgroups], with commas between settings and spaces
  // between subgroups; "BIOS Settings[|Main" is thus a root without settings of its own. Braces
  // hold the choices, (L) and (H) mark a lockable or hideable setting, and *< follows the choice
  // that is both default and current, as in Fan Threshold{0,5*<,10}.
  EXPECT_EQ(describeGroup(built.root()), kRealisticTree);
}

TEST(RealisticReleaseBuild, LeavesTheConfigurationValidAndChanged) {
  const BuiltConfig built = buildFromBytes(RealisticRelease().bytes());
  ASSERT_EQ(built.buildResult, S_OK);
  // Starts as the opposite of the expected value, so the check below also proves that the getter
  // wrote its result. The other flag further down starts at VARIANT_TRUE for the same reason.
  VARIANT_BOOL valid = 0;
  EXPECT_EQ(built.config->get_Valid(&valid), S_OK);
  EXPECT_EQ(valid, VARIANT_TRUE);
  // A freshly built tree counts as unsaved, although no setter was called on it after the build.
  EXPECT_EQ(built.own()->m_bRequiresSave, VARIANT_TRUE);
  EXPECT_EQ(built.own()->m_ulNumVariableData, 2u);
  VARIANT_BOOL review = VARIANT_TRUE;
  EXPECT_EQ(built.config->get_NeedsReview(&review), S_OK);
  EXPECT_EQ(review, VARIANT_FALSE);
}

TEST(RealisticReleaseBuild, RecordsEachVariableOnceInTheOrderMet) {
  const BuiltConfig built = buildFromBytes(RealisticRelease().bytes());
  ASSERT_EQ(built.buildResult, S_OK);
  const std::vector<VariableRecord>& records = built.own()->VariableRecords();
  // Many settings live in "Setup", yet it gets one record, because a variable is recorded when it
  // is first met and then reused. "Extra" comes second: Wake on LAN, the setting that uses it,
  // sits in the last group.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].VendorGuid, RealisticRelease::kSetupStore);
  EXPECT_EQ(text(records[0].Name.view()), "Setup");
  EXPECT_EQ(records[0].Size, 64u);
  EXPECT_EQ(records[1].VendorGuid, RealisticRelease::kExtraStore);
  EXPECT_EQ(text(records[1].Name.view()), "Extra");
  EXPECT_EQ(records[1].Size, 8u);
  ULONG count = 0;
  EXPECT_EQ(built.own()->GetVariableCount(&count), S_OK);
  EXPECT_EQ(count, 2u);
}

// The fields the image writer and the persistence read, per setting.
struct SettingFields {
  const char* path;
  SHORT offset;
  SHORT size;
  const char* variable;
  GUID guid;
  ULONG variableSize;
  USHORT defaultValue;
  VARIANT_BOOL lockable;
  // These three are compared only when lockable is non-zero, so rows for settings that cannot be
  // locked just hold zeros here. The hide fields below follow the same rule with hideable.
  USHORT lockOffset, lockValue, lockWidth;
  VARIANT_BOOL hideable;
  USHORT hideOffset, hideValue, hideWidth;
  const char* help;
};

class RealisticSettingFields : public ::testing::TestWithParam<SettingFields> {};

TEST_P(RealisticSettingFields, ComeFromTheFormItem) {
  const SettingFields& want = GetParam();
  const BuiltConfig built = buildFromBytes(RealisticRelease().bytes());
  ASSERT_EQ(built.buildResult, S_OK);
  // The path names the groups from below the root down to the setting, split at slashes. The
  // setting's name is matched without its (L) or (H) mark, but "[CHECKBOX] " belongs to the name
  // and has to be in the path.
  const CSettingNode* setting = settingAt(built.root(), want.path);
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->m_sBitOffset, want.offset);
  EXPECT_EQ(setting->m_sBitSize, want.size);
  // The mask, the attributes and the token ID are expected to be zero in all rows, so they have no
  // column in the table. The same goes for m_sAdvanced, which is expected to be 1 throughout.
  EXPECT_EQ(setting->m_usBitMask, 0);
  EXPECT_EQ(setting->m_ulAttributes, 0u);
  EXPECT_EQ(setting->m_usCmosTokenID, 0);
  EXPECT_EQ(text(setting->m_bstrVariableName.view()), want.variable);
  EXPECT_EQ(setting->m_VariableGuid, want.guid);
  EXPECT_EQ(setting->m_ulVariableSize, want.variableSize);
  EXPECT_EQ(setting->m_usDefaultValue, want.defaultValue);
  EXPECT_EQ(setting->m_sAdvanced, 1);
  EXPECT_EQ(setting->m_bLockeable, want.lockable);
  EXPECT_EQ(setting->m_bHideable, want.hideable);
  // The lock position has a meaning only for a lockable setting, so what the fields hold otherwise
  // is left open and not pinned down by this test.
  if (want.lockable) {
    EXPECT_EQ(setting->m_usLockOffset, want.lockOffset);
    EXPECT_EQ(setting->m_usLockValue, want.lockValue);
    EXPECT_EQ(setting->m_usLockWidth, want.lockWidth);
  }
  if (want.hideable) {
    EXPECT_EQ(setting->m_usHideOffset, want.hideOffset);
    EXPECT_EQ(setting->m_usHideValue, want.hideValue);
    EXPECT_EQ(setting->m_usHideWidth, want.hideWidth);
  }
  EXPECT_EQ(text(setting->m_bstrHelpString.view()), want.help);
  // An empty keyword, not a null one: the carry-over compares it as text.
  EXPECT_NE(setting->m_bstrBiosKeyword.m_str, nullptr);
  EXPECT_EQ(setting->m_bstrBiosKeyword.Length(), 0u);
  // Being lockable or hideable is a property taken from the release, while locked and hidden are
  // states set later. Even Hyper-Threading and Turbo, which have those properties, come out of the
  // build neither locked nor hidden.
  EXPECT_EQ(setting->m_bLocked, VARIANT_FALSE);
  EXPECT_EQ(setting->m_bHidden, VARIANT_FALSE);
  EXPECT_EQ(setting->m_bNeedsReview, VARIANT_FALSE);
}

constexpr GUID kSetup = RealisticRelease::kSetupStore;
constexpr GUID kExtra = RealisticRelease::kExtraStore;

// Reading the Hyper-Threading row: offset 0x20, size 1, in the 64-byte variable "Setup", default
// value 1, then lockable as -1, which is VARIANT_TRUE, with lock offset 0x30, lock value 1 and
// lock width 1. The four zeros after that say that it is not hideable, and the empty text is its
// help string.
INSTANTIATE_TEST_SUITE_P(Table, RealisticSettingFields,
                         ::testing::Values(SettingFields{"Main/Language", 0x10, 1, "Setup", kSetup, 64, 0, 0,
                                                         0, 0, 0, 0, 0, 0, 0, "Choose the language"},
                                           SettingFields{"Main/Advanced/Hyper-Threading", 0x20, 1, "Setup",
                                                         kSetup, 64, 1, -1, 0x30, 1, 1, 0, 0, 0, 0, ""},
                                           SettingFields{"Main/Advanced/Fan Threshold", 0x22, 1, "Setup",
                                                         kSetup, 64, 5, 0, 0, 0, 0, 0, 0, 0, 0, ""},
                                           SettingFields{"Main/Advanced/CPU/[CHECKBOX] Turbo", 0x24, 1,
                                                         "Setup", kSetup, 64, 0, 0, 0, 0, 0, -1, 0x31, 0, 1,
                                                         ""},
                                           SettingFields{"Main/Boot/Boot Order/Boot Order 2", 0x41, 1,
                                                         "Setup", kSetup, 64, 2, 0, 0, 0, 0, 0, 0, 0, 0, ""},
                                           SettingFields{"Power/Wake on LAN", 0x05, 1, "Extra", kExtra, 8, 0,
                                                         0, 0, 0, 0, 0, 0, 0, 0, ""}),
                         [](const ::testing::TestParamInfo<SettingFields>& info) {
                           // The index serves as the case name because the paths contain slashes,
                           // spaces and brackets, which GoogleTest does not accept in a test name.
                           // The cases run from Setting0 to Setting5.
                           return "Setting" + std::to_string(info.index);
                         });

TEST(RealisticReleaseBuild, SecondBuildIsRefusedAndChangesNothing) {
  const BuiltConfig built = buildFromBytes(RealisticRelease().bytes());
  ASSERT_EQ(built.buildResult, S_OK);
  // Holding a reference keeps the first root alive, so a replacement root could not get the same
  // address and slip through the pointer comparison below.
  const CComPtr<IGroupNode> root = built.root();
  EXPECT_EQ(built.own()->BuildFromMap(built.reader.get()), E_FAIL);
  EXPECT_EQ(built.root().p, root.p);
  EXPECT_EQ(built.own()->VariableRecords().size(), 2u);
  EXPECT_EQ(describeGroup(root), kRealisticTree);
}

TEST(RealisticReleaseBuild, RestoreDefaultsAndClearLockHideActOnTheBuiltTree) {
  const BuiltConfig built = buildFromBytes(RealisticRelease().bytes());
  ASSERT_EQ(built.buildResult, S_OK);
  CSettingNode* turbo = settingAt(built.root(), "Main/Advanced/CPU/[CHECKBOX] Turbo");
  CSettingNode* threading = settingAt(built.root(), "Main/Advanced/Hyper-Threading");
  ASSERT_TRUE(turbo && threading);
  // The wanted choice is a new node, not one from the tree, so both its name and its value 1 have
  // to agree with the CHECKED choice of Turbo.
  ASSERT_EQ(turbo->put_CurrentChoice(setup_test::makeChoice(u"CHECKED", 1)), S_OK);
  // Hidden and locked are set on two different settings because setting one of them on a setting
  // clears the other. With a single setting, ClearLockHideSettings would have only one flag left
  // to clear.
  turbo->put_Hidden(VARIANT_TRUE);
  threading->put_Locked(VARIANT_TRUE);
  EXPECT_EQ(currentChoiceName(turbo), "CHECKED");

  EXPECT_EQ(built.config->RestoreTavixDefaults(), S_OK);
  EXPECT_EQ(currentChoiceName(turbo), "UNCHECKED");
  EXPECT_EQ(built.config->ClearLockHideSettings(), S_OK);
  EXPECT_EQ(turbo->m_bHidden, VARIANT_FALSE);
  EXPECT_EQ(threading->m_bLocked, VARIANT_FALSE);
}

TEST(BuildFromMap, RefusesANullReader) {
  CComPtr<ICmos> config = newConfig();
  // The null reader is turned down before a root is made, which is why get_DataTree succeeds but
  // yields a null pointer afterwards.
  EXPECT_EQ(static_cast<CConfig*>(config.p)->BuildFromMap(nullptr), E_POINTER);
  CComPtr<IGroupNode> root;
  EXPECT_EQ(config->get_DataTree(&root), S_OK);
  EXPECT_EQ(root.p, nullptr);
}

TEST(BuildFromMap, AReaderWithoutAModelLeavesAnUnnamedRootAndNoValidity) {
  CComPtr<ICmos> config = newConfig();
  CVeltoMapReader notLoaded;
  // This gives the same code as a null reader, but the failure comes later: the root already
  // exists by then and stays in the configuration without a name. A caller can therefore not take
  // a non-null tree as a sign of success and has to look at the result or at get_Valid.
  EXPECT_EQ(static_cast<CConfig*>(config.p)->BuildFromMap(&notLoaded), E_POINTER);
  CComPtr<IGroupNode> root;
  EXPECT_EQ(config->get_DataTree(&root), S_OK);
  ASSERT_NE(root.p, nullptr);
  EXPECT_EQ(nameText(root.p), "");
  VARIANT_BOOL valid = VARIANT_TRUE;
  config->get_Valid(&valid);
  EXPECT_EQ(valid, VARIANT_FALSE);
}

TEST(BuildFromMap, AReleaseWithoutQuestionsFailsAndLeavesTheConfigurationNotValid) {
  fixture::StringTokens strings;
  fixture::IfrBuilder forms;
  forms.formSet(RealisticRelease::kSetupStore, strings.token(u"Setup"))
      .form(1, strings.token(u"Main"))
      .subtitle(strings.token(u"Nothing to set"))
      .endForm()
      .endFormSet();
  const auto hiiExport =
      fixture::FormsExportBuilder()
          .table(release_test::table(RealisticRelease::kSetupStore, forms.pack(), strings.packs()))
          .bytes();
  const BuiltConfig built = buildFromBytes(release_test::minimalMap(hiiExport).bytes());
  ASSERT_TRUE(SUCCEEDED(built.loadResult));
  // Loading succeeds, since the form itself is well formed, but its subtitle is no question and
  // gives no setting. The build then fails and leaves behind a root that is named but empty.
  EXPECT_EQ(built.buildResult, E_FAIL);
  VARIANT_BOOL valid = VARIANT_TRUE;
  built.config->get_Valid(&valid);
  EXPECT_EQ(valid, VARIANT_FALSE);
  EXPECT_EQ(describeGroup(built.root()), "BIOS Settings[]");
}

// Hand-made form models, built with BuildGroups under a fresh root.
constexpr GUID kVendor = makeGuid("A04A27F4-DF00-4D42-B552-39511302113D");

CHiiVariablePack variablePack(const GUID& guid, std::u16string name, std::size_t size) {
  CHiiVariablePack pack;
  pack.guid = guid;
  pack.name = std::move(name);
  // The contents are zeros, as only their number matters here: it becomes the Size of the
  // variable's record, for example 16 for the "Setup" pack in the tests below.
  pack.contents.assign(size, 0);
  return pack;
}

struct ChoiceDef {
  std::u16string text;
  WORD value;
  BYTE flags;
};

// The item keeps the pointer to the pack, so the pack has to outlive the item and the build.
// Passing null leaves both the variable and its GUID unset, which makes an item that is stored
// nowhere.
std::unique_ptr<CMFItem> item(std::u16string prompt, const CHiiVariablePack* variable,
                              const std::vector<ChoiceDef>& choices, WORD questionId = 0x10) {
  auto made = std::make_unique<CMFItem>();
  made->SetPrompt(std::move(prompt));
  made->SetQuestionId(questionId);
  made->SetWidth(1);
  if (variable) {
    made->SetVariable(variable);
    made->SetGuid(variable->guid);
  }
  for (const ChoiceDef& choice : choices) made->AddChoice(CMFChoice(choice.text, choice.value, choice.flags));
  return made;
}

// A flags value of 1 marks the default, so On, with value 1, becomes default and current and the
// list is described as {On*<,Off}.
const std::vector<ChoiceDef> kOnOff = {{u"On", 1, 1}, {u"Off", 0, 0}};

// Groups are added first and built under root afterwards. The packs used by the items are not
// owned here; the tests declare them before the ModelBuild, so they are destroyed after it.
struct ModelBuild {
  CComPtr<ICmos> config = newConfig();
  CComPtr<IGroupNode> root = setup_test::makeGroup(u"BIOS Settings");
  CMFGroupList groups;
  CConfig* own() const { return static_cast<CConfig*>(config.p); }
  HRESULT build() { return own()->BuildGroups(root, &groups); }
  CMFGroup* addGroup(std::u16string name) {
    groups.Add(std::make_unique<CMFGroup>(std::move(name)));
    // The list owns the new group. The returned pointer is borrowed from its last entry and is
    // meant for filling the group before the build.
    return groups.GetAt(groups.GetCount() - 1);
  }
};

TEST(BuildGroups, AnItemWithoutDefaultFlagHasNoDefaultAndNoCurrentChoice) {
  const CHiiVariablePack setup = variablePack(kVendor, u"Setup", 16);
  ModelBuild model;
  model.addGroup(u"Main")->AddItem(item(u"Mode", &setup, {{u"Slow", 3, 0}, {u"Fast", 7, 0}}));
  ASSERT_EQ(model.build(), S_OK);
  CSettingNode* mode = settingAt(model.root, "Main/Mode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(describeSetting(mode), "Mode{Slow,Fast}");
  // Without a flagged default, the field takes the value of the first choice, Slow with 3. It
  // therefore does not prove that a default exists: the description shows no marks, and asking for
  // the current choice fails.
  EXPECT_EQ(mode->m_usDefaultValue, 3);
  CComPtr<IChoiceNode> current;
  EXPECT_EQ(mode->get_CurrentChoice(&current), E_FAIL);
}

TEST(BuildGroups, AnOrderedListGroupMakesNothingLockableOrHideable) {
  const CHiiVariablePack setup = variablePack(kVendor, u"Setup", 16);
  ModelBuild model;
  CMFGroup* order = model.addGroup(u"Boot Order");
  // Both groups get an item with lock and hide variables, so this flag is what makes the
  // difference: Boot Order 1 is described without marks, Lockable with (L)(H).
  order->SetOrderedList(1);
  auto position = item(u"Boot Order 1", &setup, kOnOff);
  position->SetLockVariable(&setup);
  position->SetHideVariable(&setup);
  order->AddItem(std::move(position));
  CMFGroup* plain = model.addGroup(u"Plain");
  auto lockable = item(u"Lockable", &setup, kOnOff);
  lockable->SetLockVariable(&setup);
  lockable->SetHideVariable(&setup);
  plain->AddItem(std::move(lockable));
  ASSERT_EQ(model.build(), S_OK);
  EXPECT_EQ(describeGroup(model.root),
            "BIOS Settings[|Boot Order[Boot Order 1{On*<,Off}] Plain[Lockable(L)(H){On*<,Off}]]");
}

TEST(BuildGroups, AnItemWithoutVariableBuildsNoSettingAndNoRecord) {
  const CHiiVariablePack setup = variablePack(kVendor, u"Setup", 16);
  ModelBuild model;
  CMFGroup* main = model.addGroup(u"Main");
  main->AddItem(item(u"Nowhere", nullptr, kOnOff));
  main->AddItem(item(u"Stored", &setup, kOnOff));
  // An item without a variable is passed over and does not fail the build, so the item after it is
  // still built.
  ASSERT_EQ(model.build(), S_OK);
  EXPECT_EQ(describeGroup(model.root), "BIOS Settings[|Main[Stored{On*<,Off}]]");
  ASSERT_EQ(model.own()->VariableRecords().size(), 1u);
  EXPECT_EQ(text(model.own()->VariableRecords()[0].Name.view()), "Setup");
}

TEST(BuildGroups, TwoVariablesOfOneVendorGuidGetARecordEach) {
  const CHiiVariablePack setup = variablePack(kVendor, u"Setup", 16);
  const CHiiVariablePack extra = variablePack(kVendor, u"SetupExtra", 4);
  ModelBuild model;
  CMFGroup* main = model.addGroup(u"Main");
  main->AddItem(item(u"A", &setup, kOnOff));
  main->AddItem(item(u"B", &extra, kOnOff));
  main->AddItem(item(u"C", &setup, kOnOff));
  ASSERT_EQ(model.build(), S_OK);
  const std::vector<VariableRecord>& records = model.own()->VariableRecords();
  // A record is identified by GUID and name together. A adds "Setup", B adds "SetupExtra" despite
  // the equal GUID, and C finds the first record again, which gives two records for three items.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(text(records[0].Name.view()), "Setup");
  EXPECT_EQ(records[0].Size, 16u);
  EXPECT_EQ(text(records[1].Name.view()), "SetupExtra");
  EXPECT_EQ(records[1].Size, 4u);
  EXPECT_EQ(records[1].VendorGuid, kVendor);
}

TEST(BuildGroups, SubgroupsAreBuiltBeforeTheirGroupsItems) {
  const CHiiVariablePack setup = variablePack(kVendor, u"Setup", 16);
  const CHiiVariablePack other = variablePack(makeGuid("11111111-2222-3333-4444-555555555555"), u"Other", 2);
  ModelBuild model;
  CMFGroup* main = model.addGroup(u"Main");
  main->AddItem(item(u"Outer", &setup, kOnOff));
  auto inner = std::make_unique<CMFGroup>(u"Inner");
  inner->AddItem(item(u"Deep", &other, kOnOff));
  ASSERT_EQ(main->AddSubgroup(std::move(inner)), S_OK);
  ASSERT_EQ(model.build(), S_OK);
  // The subgroup's variable is met first.
  ASSERT_EQ(model.own()->VariableRecords().size(), 2u);
  EXPECT_EQ(text(model.own()->VariableRecords()[0].Name.view()), "Other");
  // The text lists settings before subgroups whatever the order of building, so the order can be
  // seen in the records alone.
  EXPECT_EQ(describeGroup(model.root), "BIOS Settings[|Main[Outer{On*<,Off}|Inner[Deep{On*<,Off}]]]");
}

struct RefusedModel {
  const char* name;
  HRESULT expected;
  // A plain function pointer is enough, as the lambdas in the table capture nothing. Each one
  // receives the empty group list of a new ModelBuild and shapes it before the build.
  void (*shape)(CMFGroupList& groups, const CHiiVariablePack* setup);
};

class RefusedModels : public ::testing::TestWithParam<RefusedModel> {};

TEST_P(RefusedModels, FailTheBuild) {
  const CHiiVariablePack setup = variablePack(kVendor, u"Setup", 16);
  ModelBuild model;
  GetParam().shape(model.groups, &setup);
  EXPECT_EQ(model.build(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedModels,
    ::testing::Values(RefusedModel{"EmptyGroupList", E_FAIL, [](CMFGroupList&, const CHiiVariablePack*) {}},
                      RefusedModel{"EmptySubgroupList", E_FAIL,
                                   [](CMFGroupList& groups, const CHiiVariablePack*) {
                                     auto group = std::make_unique<CMFGroup>(u"Main");
                                     group->AddSubgroup(std::make_unique<CMFGroup>(u"Gone"));
                                     // Removing the sole subgroup leaves a subgroup list that
                                     // exists but is empty, and that is refused. A group that was
                                     // never given a subgroup builds without trouble, as the tests
                                     // above show.
                                     group->GetSubgroups()->RemoveAt(0);
                                     groups.Add(std::move(group));
                                   }},
                      RefusedModel{"ItemWithoutChoices", E_POINTER,
                                   [](CMFGroupList& groups, const CHiiVariablePack* setup) {
                                     auto group = std::make_unique<CMFGroup>(u"Main");
                                     group->AddItem(item(u"Empty", setup, {}));
                                     groups.Add(std::move(group));
                                   }}),
    [](const ::testing::TestParamInfo<RefusedModel>& info) { return info.param.name; });

TEST(BuildGroups, RefusesNullArguments) {
  ModelBuild model;
  // The group list is empty here, which alone would give E_FAIL. E_POINTER shows that null
  // arguments are looked at before the contents of the list.
  EXPECT_EQ(model.own()->BuildGroups(nullptr, &model.groups), E_POINTER);
  EXPECT_EQ(model.own()->BuildGroups(model.root, nullptr), E_POINTER);
  EXPECT_EQ(model.own()->BuildSetting(nullptr, nullptr), E_POINTER);
}

}  // namespace
