/*
 * Builds a folder with two releases and a server object to run on it, and gives tests short ways
 * to read or change single values of a workspace's setup, SMBIOS, fan-control and module
 * components. The helpers check most calls with EXPECT, so a failed call is recorded and the
 * helper goes on. Setup settings are found by a recursive walk that stops at the first match,
 * fan-control settings by collecting the whole tree. Interface pointers come back in owning
 * CComPtr objects and stay usable after the list or tree walked is released.
 */
#include "ServerFixture.h"

#include <algorithm>

#include "platform/SafeArray.h"
#include "server/common/ListWalk.h"
#include "server/workspace/Server.h"
#include "server/workspace/ThermTreeWalk.h"
#include "testing/builders/RealisticRelease.h"

namespace server_test {

TwoReleases::TwoReleases() : anchor({}, "anchor") {
  fixture::writeFlashReleasePair(folder(), "first", fixture::flashReleaseWithLogo());
  fixture::writeFlashReleasePair(folder(), "second", fixture::flashSecondRelease());
  // The pair written above already includes second.qrn. This map replaces it to give the second
  // release its own BIOS ID, so it has to be written after the pair, and second.bio stays as it
  // was.
  fixture::RealisticRelease next;
  next.biosId = "QRN.86A.0043.2007.1012";
  modules_test::writeFile(folder() / "second.qrn", next.bytes());
}

CComBSTR TwoReleases::add(const std::string& name, const std::vector<std::uint8_t>& image) const {
  fixture::writeFlashReleasePair(folder(), name, image);
  return path(name + ".qrn");
}

void ServerOverReleases::SetUp() {
  RegisteredComponents::SetUp();
  ASSERT_EQ(CServer::CreateInstance(&server), S_OK);
}

void ServerOverReleases::TearDown() {
  // Reverse order of SetUp: the server is released before the base fixture takes down what it set
  // up.
  server.Release();
  RegisteredComponents::TearDown();
}

CComPtr<IWorkspace> ServerOverReleases::created(const CComBSTR& mapFile, LONG mask) {
  CComPtr<IWorkspace> workspace;
  EXPECT_EQ(server->NewWorkspace(mask, mapFile, &workspace), S_OK);
  return workspace;
}

std::u16string text(const CComBSTR& value) { return std::u16string(value.view()); }

bool contains(const std::vector<std::u16string>& names, std::u16string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

namespace {

// Looks through the group's own settings before its child groups, so with duplicate names the
// first in that order wins. S_FALSE ends a walk early and S_OK means go on, so callers learn of a
// match from found and not from the return value.
HRESULT findSetting(IGroupNode* group, std::u16string_view name, CComPtr<ISettingNode>& found) {
  CComPtr<ISettingList> settings;
  HRESULT hr = group->get_SettingList(&settings);
  if (FAILED(hr)) return hr;
  if (settings)
    hr = walkList<ISettingNode>(settings.p, [&](ISettingNode* setting) {
      CComBSTR settingName;
      setting->get_Name(&settingName);
      if (settingName.view() != name) return S_OK;
      found = setting;
      return S_FALSE;
    });
  if (hr != S_OK) return hr;
  CComPtr<IGroupList> children;
  if (FAILED(hr = group->get_ChildList(&children))) return hr;
  if (!children) return S_OK;
  return walkList<IGroupNode>(children.p, [&](IGroupNode* child) {
    const HRESULT got = findSetting(child, name, found);
    // A failure below is passed up as it is; otherwise found decides, and S_FALSE keeps the
    // remaining sibling groups from being searched.
    return FAILED(got) ? got : (found ? S_FALSE : S_OK);
  });
}

}  // namespace

CComPtr<ISettingNode> settingNamed(IWorkspace* workspace, std::u16string_view name) {
  CComPtr<ICmos> cmos;
  EXPECT_EQ(workspace->get_Cmos(&cmos), S_OK);
  CComPtr<IGroupNode> root;
  if (cmos) {
    EXPECT_EQ(cmos->get_DataTree(&root), S_OK);
  }
  CComPtr<ISettingNode> found;
  if (root) {
    // SUCCEEDED and not S_OK, since a search that stopped at its match can answer S_FALSE.
    EXPECT_TRUE(SUCCEEDED(findSetting(root, name, found)));
  }
  EXPECT_TRUE(found) << "no setting named " << std::string(name.begin(), name.end());
  return found;
}

std::u16string currentChoiceName(ISettingNode* setting) {
  CComPtr<IChoiceNode> current;
  EXPECT_EQ(setting->get_CurrentChoice(&current), S_OK);
  CComBSTR name;
  // A setting without a current choice gives an empty text.
  if (current) current->get_Name(&name);
  return text(name);
}

std::u16string chooseAnotherChoice(ISettingNode* setting) {
  const std::u16string current = currentChoiceName(setting);
  CComPtr<IChoiceList> choices;
  EXPECT_EQ(setting->get_ChoiceList(&choices), S_OK);
  std::u16string chosen;
  walkList<IChoiceNode>(choices.p, [&](IChoiceNode* choice) {
    CComBSTR name;
    choice->get_Name(&name);
    // Choices are compared by name. With A, B and C in the list, A current gives B, while B
    // current gives A. If no other name exists, nothing is put and the check below records a
    // failure.
    if (name.view() == current) return S_OK;
    EXPECT_EQ(setting->put_CurrentChoice(choice), S_OK);
    chosen = text(name);
    return S_FALSE;
  });
  EXPECT_FALSE(chosen.empty());
  return chosen;
}

std::vector<CComPtr<IThermSetting>> thermSettings(IWorkspace* workspace) {
  CComPtr<ITherm> therm;
  EXPECT_EQ(workspace->get_Therm(&therm), S_OK);
  std::vector<CComPtr<IThermSetting>> settings;
  EXPECT_EQ(walkThermSettings(therm,
                              [&](const ThermGroupPath&, IThermSetting* setting) {
                                // The new CComPtr takes its own reference, so the setting outlives
                                // the walk.
                                settings.emplace_back(setting);
                                return S_OK;
                              }),
            S_OK);
  return settings;
}

CComPtr<IThermSetting> firstRangeSetting(IWorkspace* workspace) {
  for (const CComPtr<IThermSetting>& setting : thermSettings(workspace)) {
    // Starts as true so that a call that fails without setting it does not pass the setting off as
    // a range.
    VARIANT_BOOL hasChoices = VARIANT_TRUE;
    EXPECT_EQ(setting->HasChoices(&hasChoices), S_OK);
    if (!hasChoices) return setting;
  }
  ADD_FAILURE() << "no range setting";
  return {};
}

LONG longValue(IThermSetting* setting) {
  CComVariant value;
  EXPECT_EQ(setting->get_Value(&value), S_OK);
  EXPECT_EQ(value.ChangeType(VT_I4), S_OK);
  return value.lVal;
}

LONG anotherAllowedValue(IThermSetting* setting) {
  CComVariant max, min;
  EXPECT_EQ(setting->get_ValueMax(&max), S_OK);
  EXPECT_EQ(setting->get_ValueMin(&min), S_OK);
  EXPECT_EQ(max.ChangeType(VT_I4), S_OK);
  EXPECT_EQ(min.ChangeType(VT_I4), S_OK);
  // With a range of 20 to 60, a current 45 gives 60 and a current 60 gives 20. Only a range whose
  // ends differ yields a new value.
  return max.lVal != longValue(setting) ? max.lVal : min.lVal;
}

bool bolded(IThermSetting* setting) {
  VARIANT_BOOL value = VARIANT_FALSE;
  EXPECT_EQ(setting->get_Bolded(&value), S_OK);
  return value == VARIANT_TRUE;
}

CComPtr<ISmbiosNode> firstSmbiosNode(IWorkspace* workspace) {
  CComPtr<ISmbiosList> list;
  EXPECT_EQ(workspace->get_SmbiosList(&list), S_OK);
  CComPtr<ISmbiosNode> node;
  if (list) {
    EXPECT_EQ(list->GetFirst(&node), S_OK);
  }
  return node;
}

std::u16string workspaceText(IWorkspace* workspace, HRESULT (IWorkspace::*getter)(BSTR*)) {
  CComBSTR value;
  EXPECT_EQ((workspace->*getter)(&value), S_OK);
  return text(value);
}

LONG maskOf(IWorkspace* workspace) {
  LONG mask = 0;
  EXPECT_EQ(workspace->get_SubsystemMask(&mask), S_OK);
  return mask;
}

CComPtr<IFlex> flexOf(IWorkspace* workspace) {
  CComPtr<IFlex> flex;
  EXPECT_EQ(workspace->get_Flex(&flex), S_OK);
  return flex;
}

std::vector<std::u16string> missingModules(IFlex* flex) {
  SAFEARRAY* names = nullptr;
  EXPECT_EQ(flex->RetrieveMissingFlexModules(&names), S_OK);
  std::vector<std::u16string> out;
  if (!names) return out;
  // These start values describe an empty range, so the loop does not run if the bounds cannot be
  // read.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(names, 1, &lower);
  SafeArrayGetUBound(names, 1, &upper);
  for (LONG i = lower; i <= upper; ++i) {
    BSTR name = nullptr;
    // SafeArrayGetElement hands out a copy of the string, which is freed in each pass; the array
    // itself is destroyed after the loop. A null name becomes an empty entry, which keeps the
    // count right.
    EXPECT_EQ(SafeArrayGetElement(names, &i, &name), S_OK);
    out.emplace_back(name ? std::u16string_view(name) : std::u16string_view());
    SysFreeString(name);
  }
  SafeArrayDestroy(names);
  return out;
}

}  // namespace server_test
