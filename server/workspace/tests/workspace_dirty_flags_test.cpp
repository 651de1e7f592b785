// A saved workspace file leaves exactly the dirty flags that saving the
// workspace into a stream with fClearDirty leaves: the save clears them by a
// walk over the components once the file is in place, and the two must agree
// on every flag of every object, whichever flags were set before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "WorkspaceFixture.h"
#include "platform/Persist.h"
#include "server/fancontrol/CoTherm.h"
#include "server/fancontrol/CoThermChoiceList.h"
#include "server/fancontrol/CoThermGroup.h"
#include "server/fancontrol/CoThermGroupList.h"
#include "server/fancontrol/CoThermSettingList.h"
#include "server/modules/Flex.h"
#include "server/setup/ChoiceList.h"
#include "server/setup/ChoiceNode.h"
#include "server/setup/Config.h"
#include "server/setup/GroupList.h"
#include "server/setup/GroupNode.h"
#include "server/setup/SettingList.h"
#include "server/setup/SettingNode.h"
#include "server/smbios/SmbiosList.h"
#include "server/smbios/SmbiosNode.h"
#include "server/workspace/WorkspaceFile.h"

namespace workspace_test {
namespace {

// One object's dirty flag, named by the object's place in the tree.
struct Flag {
  std::string place;
  VARIANT_BOOL* shortFlag = nullptr;
  BOOL* longFlag = nullptr;

  bool isSet() const { return shortFlag ? *shortFlag != 0 : *longFlag != 0; }
  void store(bool dirty) const {
    if (shortFlag)
      *shortFlag = dirty ? VARIANT_TRUE : VARIANT_FALSE;
    else
      *longFlag = dirty ? TRUE : FALSE;
  }
};

// Every object below a workspace that keeps a dirty flag, read from the
// objects themselves (no list cursor moves), in a fixed order.
class FlagsOf {
 public:
  explicit FlagsOf(IWorkspace* workspace) {
    CWorkspace* const impl = implOf(workspace);
    add("workspace", impl->m_bRequiresSave);
    if (impl->m_pFlex) add("modules", impl->m_pFlex->m_bIsDirty);
    config(static_cast<CConfig*>(impl->m_spCmos.p));
    smbios(static_cast<CSmbiosList*>(impl->m_spSmbiosList.p));
    therm(static_cast<CCoTherm*>(impl->m_spTherm.p));
  }

  std::vector<Flag> flags;

 private:
  void add(std::string place, VARIANT_BOOL& flag) { flags.push_back({std::move(place), &flag, nullptr}); }
  void add(std::string place, BOOL& flag) { flags.push_back({std::move(place), nullptr, &flag}); }

  // The list's own flag, then each element's subtree.
  template <class List, class Visit>
  void list(const std::string& place, List* list, Visit visit) {
    add(place, list->m_bRequiresSave);
    const auto& elements = list->Elements();
    for (std::size_t i = 0; i < elements.size(); ++i) visit(place + "/" + std::to_string(i), elements[i].p);
  }

  void config(CConfig* config) {
    add("setup", config->m_bRequiresSave);
    setupGroup("setup/root", static_cast<CGroupNode*>(config->m_spDataTree.p));
  }

  void setupGroup(const std::string& place, CGroupNode* group) {
    add(place, group->m_bRequiresSave);
    list(place + "/groups", static_cast<CGroupList*>(group->m_spChildList.p),
         [&](const std::string& at, IGroupNode* child) { setupGroup(at, static_cast<CGroupNode*>(child)); });
    list(place + "/settings", static_cast<CSettingList*>(group->m_spSettingList.p),
         [&](const std::string& at, ISettingNode* node) {
           CSettingNode* const setting = static_cast<CSettingNode*>(node);
           add(at, setting->m_bRequiresSave);
           list(at + "/choices", static_cast<CChoiceList*>(setting->m_spChoiceList.p),
                [&](const std::string& choiceAt, IChoiceNode* choice) {
                  add(choiceAt, static_cast<CChoiceNode*>(choice)->m_bRequiresSave);
                });
         });
  }

  void smbios(CSmbiosList* smbios) {
    list("smbios", smbios, [&](const std::string& at, ISmbiosNode* node) {
      add(at, static_cast<CSmbiosNode*>(node)->m_bRequiresSave);
    });
  }

  void therm(CCoTherm* therm) {
    add("fan", therm->m_bRequiresSave);
    if (therm->m_spRoot) thermGroup("fan/root", static_cast<CCoThermGroup*>(therm->m_spRoot.p));
  }

  void thermGroup(const std::string& place, CCoThermGroup* group) {
    add(place, group->m_bRequiresSave);
    if (group->m_spChildren)
      list(place + "/groups", static_cast<CCoThermGroupList*>(group->m_spChildren.p),
           [&](const std::string& at, IThermGroup* child) {
             thermGroup(at, static_cast<CCoThermGroup*>(child));
           });
    if (group->m_spSettings)
      list(place + "/settings", static_cast<CCoThermSettingList*>(group->m_spSettings.p),
           [&](const std::string& at, IThermSetting* node) {
             CCoThermSetting* const setting = static_cast<CCoThermSetting*>(node);
             add(at, setting->m_bRequiresSave);
             if (!setting->m_spChoices) return;
             list(at + "/choices", static_cast<CCoThermChoiceList*>(setting->m_spChoices.p),
                  [&](const std::string& choiceAt, IThermChoice* choice) {
                    add(choiceAt, static_cast<CCoThermChoice*>(choice)->m_bRequiresSave);
                  });
           });
  }
};

// The first fan-control setting of choices.
CCoThermSetting* firstChoiceSetting(IWorkspace* workspace) {
  std::function<CCoThermSetting*(CCoThermGroup*)> search = [&](CCoThermGroup* group) -> CCoThermSetting* {
    if (group->m_spSettings) {
      for (const auto& node : static_cast<CCoThermSettingList*>(group->m_spSettings.p)->Elements()) {
        CCoThermSetting* const setting = static_cast<CCoThermSetting*>(node.p);
        if (setting->m_hasChoices == 1 && setting->m_spChoices) return setting;
      }
    }
    if (!group->m_spChildren) return nullptr;
    for (const auto& child : static_cast<CCoThermGroupList*>(group->m_spChildren.p)->Elements())
      if (CCoThermSetting* found = search(static_cast<CCoThermGroup*>(child.p))) return found;
    return nullptr;
  };
  return search(
      static_cast<CCoThermGroup*>(static_cast<CCoTherm*>(implOf(workspace)->m_spTherm.p)->m_spRoot.p));
}

struct Case {
  const char* name;
  // Which flags are set before the save, by their place in the order of FlagsOf.
  std::function<bool(std::size_t index)> dirty;
  // A change to both workspaces before the flags are set, if any.
  std::function<void(IWorkspace*)> prepare;
  // A flag that no save clears in this case; its place.
  std::string staysSet;
};

// Each flag set or not at random, the same for every call with the seed.
std::function<bool(std::size_t)> randomFlags(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<bool> dirty(1u << 16);
  for (std::size_t i = 0; i < dirty.size(); ++i) dirty[i] = random() % 2 == 0;
  return [dirty](std::size_t index) { return dirty[index % dirty.size()]; };
}

// A setting whose has-choices byte is not 1 keeps a list that it does not write.
void choiceListNotWritten(IWorkspace* workspace) { firstChoiceSetting(workspace)->m_hasChoices = 2; }

class WorkspaceDirtyFlagsTest : public modules_test::RegisteredComponents {
 protected:
  // Sets the flags in two equal workspaces, saves one into a stream with
  // fClearDirty and the other as a file, and compares every flag.
  void expectSameFlagsAfterSave(const ReleaseFolder& release, const Case& c) {
    SCOPED_TRACE(c.name);
    CComPtr<IWorkspace> streamed = builtWorkspace(release), filed = builtWorkspace(release);
    if (c.prepare) {
      c.prepare(streamed);
      c.prepare(filed);
    }
    const FlagsOf before(streamed), after(filed);
    ASSERT_EQ(before.flags.size(), after.flags.size());
    ASSERT_GT(before.flags.size(), 100u) << "a tree with every kind of object";
    for (std::size_t i = 0; i < before.flags.size(); ++i) {
      ASSERT_EQ(before.flags[i].place, after.flags[i].place);
      before.flags[i].store(c.dirty(i));
      after.flags[i].store(c.dirty(i));
    }

    savedBytes(streamed, TRUE);
    ASSERT_EQ(SaveWorkspaceFile(implOf(filed), release.path("saved.qrw")), S_OK);

    std::vector<std::string> differing, left;
    for (std::size_t i = 0; i < before.flags.size(); ++i) {
      if (before.flags[i].isSet() != after.flags[i].isSet()) differing.push_back(before.flags[i].place);
      if (after.flags[i].isSet()) left.push_back(after.flags[i].place);
    }
    EXPECT_EQ(differing, std::vector<std::string>{});
    if (!c.staysSet.empty()) {
      EXPECT_TRUE(std::find(left.begin(), left.end(), c.staysSet) != left.end())
          << c.staysSet << " was cleared";
    }
  }
};

TEST_F(WorkspaceDirtyFlagsTest, AFileSaveLeavesTheFlagsAStreamSaveWithClearingLeaves) {
  ReleaseFolder release;
  const std::string listNotWritten = [&] {
    CComPtr<IWorkspace> probe = builtWorkspace(release);
    CCoThermSetting* const setting = firstChoiceSetting(probe);
    const FlagsOf flags(probe);
    for (const Flag& flag : flags.flags)
      if (flag.longFlag == &static_cast<CCoThermChoiceList*>(setting->m_spChoices.p)->m_bRequiresSave)
        return flag.place;
    return std::string();
  }();
  ASSERT_FALSE(listNotWritten.empty());
  const Case cases[] = {
      {"every flag set", [](std::size_t) { return true; }, {}, {}},
      {"no flag set", [](std::size_t) { return false; }, {}, {}},
      {"every other flag", [](std::size_t i) { return i % 2 == 0; }, {}, {}},
      {"every third flag, from the second", [](std::size_t i) { return i % 3 == 1; }, {}, {}},
      {"random flags, seed 1", randomFlags(1), {}, {}},
      {"random flags, seed 2", randomFlags(2), {}, {}},
      {"a choice list its setting does not write", [](std::size_t) { return true; }, choiceListNotWritten,
       listNotWritten},
  };
  for (const Case& c : cases) expectSameFlagsAfterSave(release, c);
}

TEST_F(WorkspaceDirtyFlagsTest, ModulesWhoseRecordIsNotWrittenKeepTheirFlag) {
  ReleaseFolder release(fixture::flashPlainImage());
  expectSameFlagsAfterSave(release, {"no module image", [](std::size_t) { return true; }, {}, "modules"});
}

// A record of another make: only its own save knows which flags it clears.
class ForeignRecord final : public IPersistStreamInit {
 public:
  std::vector<BOOL> saves;  // fClearDirty of each Save
  bool dirty = true;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IPersistStreamInit ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  // Lives on the test's stack.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT IsDirty() override { return dirty ? S_OK : S_FALSE; }
  HRESULT Load(IStream*) override { return E_NOTIMPL; }
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override {
    saves.push_back(fClearDirty);
    static const BYTE record[] = {'r', 'e', 'c'};
    const HRESULT hr = pStm->Write(record, sizeof record, nullptr);
    if (SUCCEEDED(hr) && fClearDirty) dirty = false;
    return hr;
  }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT InitNew() override { return S_OK; }
};

TEST_F(WorkspaceDirtyFlagsTest, ARecordOfAnotherMakeIsClearedByItsOwnSave) {
  ReleaseFolder release;
  ForeignRecord record;
  ASSERT_EQ(SaveWorkspaceFile(&record, release.path("foreign.qrw")), S_OK);
  EXPECT_EQ(record.saves, (std::vector<BOOL>{FALSE, TRUE}));
  EXPECT_FALSE(record.dirty);
}

}  // namespace
}  // namespace workspace_test
