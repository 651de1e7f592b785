// Changing a workspace's components: a dropped component goes back to the
// release's defaults and is kept, a component that stays keeps its changes,
// and a component added again is the same object as it was left. And the
// release compatibility check of a build.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ConfigBuildTestSupport.h"
#include "ThermTestSupport.h"
#include "WorkspaceFixture.h"
#include "platform/ComVariant.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/Workspace.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/RealisticRelease.h"

namespace workspace_test {
namespace {

// What a user can change in each component, as text that compares whole.
std::vector<std::string> setupState(ICmos* cmos) {
  // The text leans on allSettings walking the tree in the same order each time, since two states
  // are compared element by element. Each entry joins path, choice and flags, so a locked setting
  // reads like "path=choice locked".
  CComPtr<IGroupNode> root;
  EXPECT_EQ(cmos->get_DataTree(&root), S_OK);
  std::vector<std::string> state;
  for (const auto& entry : build_test::allSettings(root)) {
    VARIANT_BOOL locked = 0, hidden = 0;
    entry.setting->get_Locked(&locked);
    entry.setting->get_Hidden(&hidden);
    state.push_back(entry.path + "=" + build_test::currentChoiceName(entry.setting) +
                    (locked ? " locked" : "") + (hidden ? " hidden" : ""));
  }
  return state;
}

// Nodes carry no name in this text, so only their position in the list tells two equal values
// apart. Both properties that changeSmbios touches are included, the prompt as a suffix.
std::vector<std::string> smbiosState(ISmbiosList* list) {
  std::vector<std::string> state;
  walkList<ISmbiosNode>(list, [&](ISmbiosNode* node) {
    CComBSTR value;
    VARIANT_BOOL prompt = 0;
    node->get_Value(&value);
    node->get_Prompt(&prompt);
    state.push_back(build_test::text(value.view()) + (prompt ? " prompt" : ""));
    return S_OK;
  });
  return state;
}

// Only the setting's own name is recorded, not its group's, so settings of the same name in
// different groups are told apart by the order of the walk alone.
std::vector<std::string> thermState(ITherm* therm) {
  std::vector<std::string> state;
  therm_test::forEachGroup(therm_test::rootOf(therm), [&](IThermGroup* group) {
    for (const auto& setting : therm_test::settingsOf(group)) {
      CComVariant value = therm_test::valueOf(setting.p);
      CComVariant asText;
      // Values are converted to text first, so that settings of different variant types fit in one
      // list of strings. A null BSTR in the result counts as empty text below.
      EXPECT_EQ(VariantChangeType(&asText, &value, 0, VT_BSTR), S_OK);
      state.push_back(build_test::text(therm_test::nameOf(setting.p)) + "=" +
                      build_test::text(asText.bstrVal ? asText.bstrVal : u""));
    }
  });
  return state;
}

// Holds just the names of the selected modules, so a module that is deselected shows up as a
// missing entry rather than as a changed one.
std::vector<std::string> flexState(IFlex* flex) {
  std::vector<std::string> state;
  for (const std::u16string& name : modules_test::selectedNames(flex))
    state.push_back(build_test::text(name));
  return state;
}

using State = std::vector<std::string>;

// One component as the workspace holds it: its bit, a change a user makes
// to it, and its state.
struct Component {
  const char* name;
  LONG bit;
  void (*change)(CWorkspace*);
  State (*state)(CWorkspace*);
};

// Touches the three things setupState records: a choice, a lock and a hidden flag. A failed ASSERT
// in this helper returns from the helper only, not from the test that called it.
void changeSetup(CWorkspace* workspace) {
  CComPtr<IGroupNode> root;
  ASSERT_EQ(workspace->m_spCmos->get_DataTree(&root), S_OK);
  const auto settings = build_test::allSettings(root);
  // Settings 0 and 1 are indexed directly further down.
  ASSERT_GE(settings.size(), 2u);
  bool picked = false;
  for (const auto& entry : settings) {
    CComPtr<IChoiceNode> current;
    ASSERT_EQ(entry.setting->get_CurrentChoice(&current), S_OK);
    walkList<IChoiceNode>(build_test::choicesOf(entry.setting).p, [&](IChoiceNode* choice) {
      // The callback returns S_OK after the pick as well, so it can be called for further choices;
      // the flag turns those calls into no-ops and keeps the first alternative. The current choice
      // is recognised by its interface pointer, not by its name.
      if (picked || choice == current.p) return S_OK;
      picked = true;
      return entry.setting->put_CurrentChoice(choice);
    });
    if (picked) break;
  }
  ASSERT_TRUE(picked) << "no setting with a second choice";
  ASSERT_EQ(settings[0].setting->put_Locked(VARIANT_TRUE), S_OK);
  ASSERT_EQ(settings[1].setting->put_Hidden(VARIANT_TRUE), S_OK);
}

void changeSmbios(CWorkspace* workspace) {
  CComPtr<ISmbiosNode> node;
  ASSERT_EQ(workspace->m_spSmbiosList->GetFirst(&node), S_OK);
  ASSERT_EQ(node->put_Value(CComBSTR(u"Changed board")), S_OK);
  ASSERT_EQ(node->put_Prompt(VARIANT_TRUE), S_OK);
}

// The value 40 has to differ from what the release gives setting 2100, or the test stops at its
// check that the state changed.
void changeTherm(CWorkspace* workspace) {
  CComPtr<IThermGroup> root = therm_test::rootOf(workspace->m_spTherm);
  CComPtr<IThermSetting> setting = therm_test::settingByTag(root, 2100);
  ASSERT_TRUE(setting);
  ASSERT_EQ(setting->put_Value(CComVariant(LONG{40})), S_OK);
}

// The module has to be selected in the fresh build, because clearing its update flag is expected
// to take its name out of flexState.
void changeFlex(CWorkspace* workspace) {
  CComPtr<IFlexModule> badge = modules_test::moduleNamed(workspace->m_spFlex, u"Board Badge");
  ASSERT_TRUE(badge);
  ASSERT_EQ(badge->put_InUpdate(VARIANT_FALSE), S_OK);
}

// The order of the rows is relied on: the test's defaults, changed and held arrays use the same
// indexes, and held lists its pointers by hand. A new row also needs those array sizes and the
// loop bounds of 4 raised.
const Component kComponents[] = {
    {"setup", SUB_SYS_MASK_CMOS, changeSetup, [](CWorkspace* w) { return setupState(w->m_spCmos); }},
    {"SMBIOS", SUB_SYS_MASK_SMBIOS, changeSmbios,
     [](CWorkspace* w) { return smbiosState(w->m_spSmbiosList); }},
    {"fan control", SUB_SYS_MASK_ENVCTL, changeTherm, [](CWorkspace* w) { return thermState(w->m_spTherm); }},
    {"modules", SUB_SYS_MASK_FLEX, changeFlex, [](CWorkspace* w) { return flexState(w->m_spFlex); }},
};

// Gives the four differently typed getters one signature. On success the caller owns the returned
// reference, which the test leaves to a CComPtr. Any bit other than the first three is taken to
// mean the modules.
HRESULT getterOf(IWorkspace* workspace, LONG bit, IUnknown** out) {
  switch (bit) {
    case SUB_SYS_MASK_CMOS:
      return workspace->get_Cmos(reinterpret_cast<ICmos**>(out));
    case SUB_SYS_MASK_SMBIOS:
      return workspace->get_SmbiosList(reinterpret_cast<ISmbiosList**>(out));
    case SUB_SYS_MASK_ENVCTL:
      return workspace->get_Therm(reinterpret_cast<ITherm**>(out));
    default:
      return workspace->get_Flex(reinterpret_cast<IFlex**>(out));
  }
}

struct MaskChange {
  LONG from;
  LONG to;
};

class WorkspaceComponents : public modules_test::RegisteredComponents,
                            public ::testing::WithParamInterface<MaskChange> {};

// Works out the expected state of each component from the two masks alone, then checks it after
// the change to the second mask and again after the return to the first.
TEST_P(WorkspaceComponents, DroppedAreResetToTheReleaseDefaultsAndKeptOthersKeepTheirChanges) {
  const MaskChange masks = GetParam();
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release, masks.from);
  CWorkspace* const own = implOf(workspace);
  std::array<State, 4> defaults, changed;
  for (std::size_t i = 0; i < 4; ++i) {
    const Component& c = kComponents[i];
    // State is read through the workspace's own members, not its getters, because a component
    // outside the mask is still held but its getter refuses it.
    defaults[i] = c.state(own);
    if (masks.from & c.bit) {
      c.change(own);
      changed[i] = c.state(own);
      // Without this, a change that had no effect would make the defaults and the changed state
      // equal, and the later comparisons could not tell a reset from a kept change.
      ASSERT_NE(changed[i], defaults[i]) << c.name << " did not change";
    } else {
      changed[i] = defaults[i];
    }
  }
  // Cleared after the user changes, so that the flag found set below can come only from
  // ChangeSubsystems. It is expected even when both masks are equal.
  implOf(workspace)->m_bRequiresSave = VARIANT_FALSE;

  ASSERT_EQ(own->ChangeSubsystems(masks.to), S_OK);
  LONG mask = 0;
  EXPECT_EQ(workspace->get_SubsystemMask(&mask), S_OK);
  EXPECT_EQ(mask, masks.to);
  VARIANT_BOOL requiresSave = 0;
  EXPECT_EQ(workspace->get_RequiresSave(&requiresSave), S_OK);
  EXPECT_EQ(requiresSave, VARIANT_TRUE);
  for (std::size_t i = 0; i < 4; ++i) {
    const Component& c = kComponents[i];
    SCOPED_TRACE(c.name);
    // Dropped means in the first mask and not in the second. From all four to setup and fan
    // control, SMBIOS and the modules are dropped and must match their defaults, while the other
    // two must keep their changes.
    const bool dropped = (masks.from & ~masks.to & c.bit) != 0;
    EXPECT_EQ(c.state(own), dropped ? defaults[i] : changed[i]);
    CComPtr<IUnknown> handed;
    // The getter follows the new mask, not the existence of the object: a dropped component
    // answers E_ACCESSDENIED although its state could be read just above.
    EXPECT_EQ(getterOf(workspace, c.bit, &handed), masks.to & c.bit ? S_OK : E_ACCESSDENIED);
  }

  // Back to the first mask: the components are the same objects, the ones
  // dropped still at their defaults.
  const std::array<IUnknown*, 4> held = {own->m_spCmos, own->m_spSmbiosList, own->m_spTherm, own->m_spFlex};
  ASSERT_EQ(own->ChangeSubsystems(masks.from), S_OK);
  for (std::size_t i = 0; i < 4; ++i) {
    const Component& c = kComponents[i];
    SCOPED_TRACE(c.name);
    // The same expectation as before holds, since going back drops only components that were
    // outside the first mask. Those were never changed, so their changed entry equals their
    // defaults.
    const bool dropped = (masks.from & ~masks.to & c.bit) != 0;
    EXPECT_EQ(c.state(own), dropped ? defaults[i] : changed[i]);
    // Components outside the first mask are refused again at this point, so there is no object to
    // compare.
    if (!(masks.from & c.bit)) continue;
    CComPtr<IUnknown> handed;
    ASSERT_EQ(getterOf(workspace, c.bit, &handed), S_OK);
    // Both sides are compared as bare addresses: the getter wrote its typed interface pointer
    // straight into the IUnknown slot, and held was filled from the same members before the second
    // change.
    EXPECT_EQ(static_cast<void*>(handed.p), static_cast<void*>(held[i]));
  }
}

constexpr LONG kAll = SUB_SYS_MASK_OFFERED;
// The pairs cover dropping everything, dropping some, an unchanged mask, a swap between two
// disjoint pairs of components, and a pure addition in which nothing is dropped.
INSTANTIATE_TEST_SUITE_P(Masks, WorkspaceComponents,
                         ::testing::Values(MaskChange{kAll, 0}, MaskChange{kAll, SUB_SYS_MASK_CMOS},
                                           MaskChange{kAll, SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX},
                                           MaskChange{kAll, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_ENVCTL},
                                           MaskChange{kAll, kAll & ~SUB_SYS_MASK_FLEX},
                                           MaskChange{kAll, kAll},
                                           MaskChange{SUB_SYS_MASK_ENVCTL | SUB_SYS_MASK_FLEX,
                                                      SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS},
                                           MaskChange{SUB_SYS_MASK_CMOS, kAll}));

class WorkspaceCompatibility : public modules_test::RegisteredComponents {};

TEST_F(WorkspaceCompatibility, EveryReleaseIsSupportedWhateverItsCompatibilityFlag) {
  for (const LONG flag : {0, 1, -1}) {
    // Starts as false on each pass, so the true expected below must have been written by the call.
    bool supported = false;
    EXPECT_EQ(CWorkspace::CheckBiosCompatibility(flag, &supported), S_OK);
    EXPECT_TRUE(supported);
  }
  EXPECT_EQ(CWorkspace::CheckBiosCompatibility(1, nullptr), E_POINTER);
}

// The two maps differ only in the feature pair, so a build that failed for just one of them would
// point to that pair.
TEST_F(WorkspaceCompatibility, ReleasesWithAndWithoutTheCompatibilityFeatureBuild) {
  const fixture::RealisticRelease realistic;
  const auto mapWith = [&](bool compatibilityFeature) {
    fixture::MapFileBuilder map;
    map.header(2).identity("QS-0100", {0x20, 0x07, 0x08, 0x05});
    if (compatibilityFeature) map.featurePairs({{fixture::kCompatibilityFeature, fixture::kKnownQualifier}});
    map.variableNames({{fixture::RealisticRelease::kSetupStore, u"Setup"},
                       {fixture::RealisticRelease::kExtraStore, u"Extra"}});
    return map.formsExport(realistic.formsExport()).bytes();
  };
  const struct {
    const char* name;
    std::vector<std::uint8_t> map;
  } cases[] = {{"without the compatibility feature", mapWith(false)},
               {"with the compatibility feature", mapWith(true)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one map from reaching the other's build. The map has to be
    // written before InitSubsystems, which is then asked for the setup component alone.
    ReleaseFolder release;
    modules_test::writeFile(release.folder() / "release.qrn", c.map);
    CComPtr<IWorkspace> workspace = newWorkspace();
    EXPECT_EQ(workspace->InitSubsystems(SUB_SYS_MASK_CMOS, release.mapFile()), S_OK);
  }
}

}  // namespace
}  // namespace workspace_test
