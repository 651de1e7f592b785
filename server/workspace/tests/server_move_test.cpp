// Moving the server's workspace to another release: the modules query that
// changes nothing, the transfer, the setup tree with its carry-over, and the
// fan-control values; failures leave the workspace on its old release.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ServerFixture.h"
#include "server/fancontrol/CoThermSetting.h"
#include "server/release/ReleaseLimits.h"
#include "server/typelib/ServerErrors.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/Server.h"
#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/NumericRelease.h"

namespace server_test {
namespace {

using workspace_test::savedBytes;

// Checks what the server's update calls do to the one workspace it holds. A test gets that
// workspace from created(), usually changes a selection, a choice or a fan value, runs one update
// call and looks the objects up again, because a move puts new component objects under the same
// workspace. WorkspaceState is taken before and after calls that must change nothing, and the two
// snapshots are compared. ThermalMoveTest keeps its workspace in the fixture, since the
// fan-control calls take no workspace argument. Loops that create workspaces close each one before
// the next pass, as the server refuses to hold a second.
class ServerMoveTest : public ServerOverReleases {
 protected:
  // UpdateFlexWorkspace takes its request in flags and writes its answer back to the same
  // variable. The parameter here is a copy, so that answer is dropped and callers see the HRESULT
  // alone. A test that needs the answer or the picture name has to call the server directly.
  HRESULT transfer(IWorkspace* workspace, const CComBSTR& mapFile, HRESULT flags) {
    CComBSTR splash;
    return server->UpdateFlexWorkspace(workspace, mapFile, &flags, &splash);
  }
};

// Everything the workspace file would keep, and the properties it does not.
struct WorkspaceState {
  // Members are initialised in the order they are declared, whatever the order of this list, so
  // keep the two alike. flexAvailable is read in the body because its getter's result is checked
  // as well.
  explicit WorkspaceState(IWorkspace* workspace)
      : record(savedBytes(workspace, FALSE)),
        mapFile(workspaceText(workspace, &IWorkspace::get_MapFilePath)),
        biosId(workspaceText(workspace, &IWorkspace::get_BIOSID)),
        mask(maskOf(workspace)) {
    EXPECT_EQ(workspace->IsFlexAvailable(&flexAvailable), S_OK);
  }
  // The defaulted comparison goes through every field, so a field added below takes part in the
  // before and after checks without further work.
  bool operator==(const WorkspaceState&) const = default;
  std::vector<std::uint8_t> record;
  std::u16string mapFile;
  std::u16string biosId;
  LONG mask = 0;
  VARIANT_BOOL flexAvailable = VARIANT_FALSE;
};

TEST_F(ServerMoveTest, TheModulesQueryAnswersWhatBecomesOfTheLogoAndChangesNothing) {
  const CComBSTR withoutLogo = releases.add("nologo", fixture::flashReleaseWithoutLogo());
  // The answer depends on both sides of the move, so the table holds the four combinations of a
  // logo present or absent. In the last row the workspace is asked about the very release it was
  // made from, which is a valid question too.
  const struct {
    const char* name;
    CComBSTR from, to;
    HRESULT answer;
  } cases[] = {
      {"both have a logo", releases.first(), releases.second(), QRN_S_LOGO_BOTH},
      {"only the old one", releases.first(), withoutLogo, QRN_S_LOGO_OLD_ONLY},
      {"only the new one", withoutLogo, releases.second(), QRN_S_LOGO_NEW_ONLY},
      {"neither", withoutLogo, withoutLogo, QRN_S_LOGO_NEITHER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CComPtr<IWorkspace> workspace = created(c.from);
    ASSERT_TRUE(workspace);
    // The query runs on a workspace with a selection of its own, not on untouched defaults, so
    // that there is something it could disturb.
    ASSERT_EQ(modules_test::moduleNamed(flexOf(workspace), u"Network Stack")->put_InUpdate(VARIANT_TRUE),
              S_OK);
    const WorkspaceState before(workspace);
    // Holding a reference keeps the old modules object alive. Without it a replacement could be
    // allocated at the same address, and the pointer comparison below would prove nothing.
    const CComPtr<IFlex> modules = flexOf(workspace);
    HRESULT flags = QRN_UPDATE_QUERY;
    // A junk value that is not null shows that the call itself writes the null. It must be a plain
    // BSTR: a CComBSTR would try to free the address 0x1 if the call left it alone.
    BSTR splash = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(server->UpdateFlexWorkspace(workspace, c.to, &flags, &splash), S_OK);
    EXPECT_EQ(flags, c.answer);
    EXPECT_EQ(splash, nullptr);  // the logo module keeps no picture name
    EXPECT_EQ(flexOf(workspace).p, modules.p);
    EXPECT_TRUE(WorkspaceState(workspace) == before);
    // The server holds one workspace at a time, so created() in the next pass depends on this
    // close.
    EXPECT_EQ(server->CloseWorkspace(workspace), S_OK);
  }
}

TEST_F(ServerMoveTest, TransferCarriesSelectionsAndListsTheModulesLeftBehind) {
  // Both flag values are requests to transfer, and the same expectations hold for each of them.
  for (const HRESULT flags : {HRESULT{0x10}, HRESULT{0x11}}) {
    SCOPED_TRACE(flags);
    CComPtr<IWorkspace> workspace = created(releases.first());
    const CComPtr<IFlex> old = flexOf(workspace);
    ASSERT_EQ(modules_test::moduleNamed(old, u"Network Stack")->put_InUpdate(VARIANT_TRUE), S_OK);
    ASSERT_EQ(transfer(workspace, releases.second(), flags), S_OK);
    const CComPtr<IFlex> moved = flexOf(workspace);
    // old still owns a reference here, so different pointers really mean different objects.
    EXPECT_NE(moved.p, old.p);
    // The module list comes from the new release while the selections come from the old one. A
    // module the new release does not have, such as "Francais", ends up in the missing list; one
    // that both have, such as "Network Stack", stays selected and must not be listed there.
    EXPECT_TRUE(contains(modules_test::listNames(moved), u"Remote Management"));
    EXPECT_TRUE(contains(modules_test::selectedNames(moved), u"Network Stack"));
    const std::vector<std::u16string> missing = missingModules(moved);
    EXPECT_TRUE(contains(missing, u"Francais"));
    EXPECT_FALSE(contains(missing, u"Network Stack"));
    EXPECT_FALSE(contains(missing, u"Boot Logo"));
    EXPECT_EQ(workspaceText(workspace, &IWorkspace::get_MapFilePath), text(releases.second()));
    EXPECT_EQ(maskOf(workspace), SUB_SYS_MASK_OFFERED);
    VARIANT_BOOL value = VARIANT_FALSE;
    EXPECT_EQ(workspace->IsFlexAvailable(&value), S_OK);
    EXPECT_EQ(value, VARIANT_TRUE);
    EXPECT_EQ(workspace->get_RequiresSave(&value), S_OK);
    EXPECT_EQ(value, VARIANT_TRUE);
    EXPECT_EQ(server->CloseWorkspace(workspace), S_OK);
  }
}

TEST_F(ServerMoveTest, TransferTowardsAPlainImageDropsTheModulesComponent) {
  const CComBSTR plain = releases.add("plain", fixture::flashPlainImage());
  CComPtr<IWorkspace> workspace = created(releases.first());
  ASSERT_EQ(transfer(workspace, plain, 0x10), S_OK);
  // Only the modules bit is cleared and the other components stay. With the values the server's
  // getters answer, 0x2E without 0x20 leaves 0x0E.
  EXPECT_EQ(maskOf(workspace), SUB_SYS_MASK_OFFERED & ~SUB_SYS_MASK_FLEX);
  // Starts as the opposite of the expected answer, so a getter that wrote nothing would fail the
  // check.
  VARIANT_BOOL available = VARIANT_TRUE;
  EXPECT_EQ(workspace->IsFlexAvailable(&available), S_OK);
  EXPECT_EQ(available, VARIANT_FALSE);
  CComPtr<IFlex> refused;
  // Once the modules bit is gone the getter refuses outright; it does not succeed with an empty
  // pointer.
  EXPECT_EQ(workspace->get_Flex(&refused), E_ACCESSDENIED);
}

TEST_F(ServerMoveTest, UpdateWorkspaceMovesTheSetupTreeThenTheModulesWithTheLogo) {
  CComPtr<IWorkspace> workspace = created(releases.first());
  ASSERT_EQ(modules_test::moduleNamed(flexOf(workspace), u"Network Stack")->put_InUpdate(VARIANT_TRUE), S_OK);
  const std::u16string chosen = chooseAnotherChoice(settingNamed(workspace, u"Language"));
  // A null workspace is accepted here and the held one is moved. UpdateNonFlexWorkspace and
  // ChangeWorkspace answer E_POINTER to the same argument.
  EXPECT_EQ(server->UpdateWorkspace(nullptr, releases.second()), S_OK);
  EXPECT_EQ(workspaceText(workspace, &IWorkspace::get_BIOSID), kSecondBiosId);
  // The setting is looked up again by name, because a node fetched before the move belongs to the
  // old tree. The choice is compared by its name for the same reason.
  EXPECT_EQ(currentChoiceName(settingNamed(workspace, u"Language")), chosen);
  EXPECT_TRUE(contains(modules_test::selectedNames(flexOf(workspace)), u"Network Stack"));
  EXPECT_TRUE(contains(modules_test::listNames(flexOf(workspace)), u"Remote Management"));
}

TEST_F(ServerMoveTest, TheSetupMoveCarriesSettingsAndTakesTheNewIdentity) {
  CComPtr<IWorkspace> workspace = created(releases.first());
  const CComPtr<ISettingNode> old = settingNamed(workspace, u"[CHECKBOX] Quiet Boot");
  const std::u16string chosen = chooseAnotherChoice(old);
  // The lock is a second property of the setting beside its choice, and the move has to carry
  // both.
  ASSERT_EQ(old->put_Locked(VARIANT_TRUE), S_OK);
  CComPtr<ICmos> oldCmos;
  ASSERT_EQ(workspace->get_Cmos(&oldCmos), S_OK);

  ASSERT_EQ(server->UpdateNonFlexWorkspace(workspace, releases.second()), S_OK);
  CComPtr<ICmos> newCmos;
  ASSERT_EQ(workspace->get_Cmos(&newCmos), S_OK);
  // oldCmos keeps the old tree alive, so its address cannot be reused and the comparison shows
  // that the setup tree was replaced, not edited in place.
  EXPECT_NE(newCmos.p, oldCmos.p);
  const CComPtr<ISettingNode> moved = settingNamed(workspace, u"[CHECKBOX] Quiet Boot");
  EXPECT_EQ(currentChoiceName(moved), chosen);
  VARIANT_BOOL locked = VARIANT_FALSE;
  EXPECT_EQ(moved->get_Locked(&locked), S_OK);
  EXPECT_EQ(locked, VARIANT_TRUE);
  EXPECT_EQ(workspaceText(workspace, &IWorkspace::get_BIOSID), kSecondBiosId);
  EXPECT_EQ(workspaceText(workspace, &IWorkspace::get_BIOSVersion), kSecondBiosId);
  EXPECT_EQ(workspaceText(workspace, &IWorkspace::get_MapFilePath), text(releases.second()));
}

TEST_F(ServerMoveTest, FailedMovesLeaveTheWorkspaceOnItsOldRelease) {
  const std::array<std::uint8_t, 4> date = {0x20, 0x07, 0x08, 0x05};
  // Writes a complete pair with a readable image and then overwrites the map file alone. A failure
  // in these cases can therefore come only from the map, not from the image.
  const auto release = [&](const std::string& name, const std::vector<std::uint8_t>& map) {
    const CComBSTR mapFile = releases.add(name, fixture::flashSecondRelease());
    modules_test::writeFile(releases.folder() / (name + ".qrn"), map);
    return mapFile;
  };
  const CComBSTR noImage = releases.add("noimage", fixture::flashSecondRelease());
  // The map file of the pair stays, so this case gets as far as looking for the image.
  std::filesystem::remove(releases.folder() / "noimage.bio");
  // Apart from the header number this map is built from a forms revision the tests know, so the
  // number 3 is what gets it refused. The next map turns this round, with header 2 and an unknown
  // forms GUID.
  const CComBSTR revision3 =
      release("revision3", fixture::MapFileBuilder()
                               .header(3)
                               .identity("ID", date)
                               .formsExport(fixture::FormsExportBuilder(fixture::kFormsRevisionA).bytes())
                               .bytes());
  const CComBSTR unknownForms = release(
      "forms",
      fixture::MapFileBuilder()
          .header(2)
          .identity("ID", date)
          .formsExport(fixture::FormsExportBuilder(makeGuid("01234567-89AB-4CDE-8F01-23456789ABCD")).bytes())
          .bytes());
  // One choice above the limit, the smallest count that has to be refused.
  const CComBSTR tooManyChoices =
      release("toomany", fixture::NumericRelease::withChoices(ReleaseLimits::Choices + 1).map());
  const CComBSTR missing = releases.path("missing.qrn");
  fixture::FlashImageSpec damagedSpec = fixture::flashReleaseWithLogoSpec();
  // The map file beside this image is good, so the modules query and the transfer are the calls to
  // meet the damage.
  damagedSpec.breaks.badCrc = true;
  const CComBSTR damaged = releases.add("damaged", fixture::buildFlashImage(damagedSpec));

  enum class Call { Query, Transfer, Setup, Both };
  const struct {
    const char* name;
    Call call;
    CComBSTR mapFile;
    HRESULT result;  // S_OK: any failure
  } cases[] = {
      {"transfer: missing map file", Call::Transfer, missing, S_OK},
      {"transfer: map revision 3", Call::Transfer, revision3, QRN_E_MAP_REVISION_TOO_NEW},
      {"transfer: no flash image", Call::Transfer, noImage, S_OK},
      {"query: damaged flash image", Call::Query, damaged, E_UNEXPECTED},
      {"transfer: damaged flash image", Call::Transfer, damaged, E_UNEXPECTED},
      {"setup: missing map file", Call::Setup, missing, S_OK},
      {"setup: forms data of an unknown revision", Call::Setup, unknownForms, QRN_E_FORMS_REVISION},
      {"both: forms data of an unknown revision", Call::Both, unknownForms, QRN_E_FORMS_REVISION},
      {"setup: too many setup choices", Call::Setup, tooManyChoices, QRN_E_TOO_MANY_CHOICES},
      {"both: too many setup choices", Call::Both, tooManyChoices, QRN_E_TOO_MANY_CHOICES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CComPtr<IWorkspace> workspace = created(releases.first());
    // Makes the workspace differ from a fresh one. A failed move that fell back to the old
    // release's defaults would lose this choice and show up in the comparison.
    chooseAnotherChoice(settingNamed(workspace, u"[CHECKBOX] Quiet Boot"));
    const WorkspaceState before(workspace);
    HRESULT hr = S_OK;
    switch (c.call) {
      case Call::Query:
        hr = transfer(workspace, c.mapFile, QRN_UPDATE_QUERY);
        break;
      case Call::Transfer:
        hr = transfer(workspace, c.mapFile, 0x11);
        break;
      case Call::Setup:
        hr = server->UpdateNonFlexWorkspace(workspace, c.mapFile);
        break;
      case Call::Both:
        hr = server->UpdateWorkspace(workspace, c.mapFile);
        break;
    }
    // Checked for each row, because S_OK in the table stands for a failure whose exact code is
    // left open.
    EXPECT_TRUE(FAILED(hr));
    if (c.result != S_OK) {
      EXPECT_EQ(hr, c.result);
    }
    EXPECT_TRUE(WorkspaceState(workspace) == before);
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(workspace->get_Valid(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);
    EXPECT_EQ(server->CloseWorkspace(workspace), S_OK);
  }
}

// Creates the held workspace anew for each test. The base SetUp runs first because it prepares the
// server and the releases that created() uses. A failed ASSERT in SetUp keeps the test body from
// running, so the tests can use workspace without checking it. The member is destroyed before
// those of the base class, which releases the workspace reference ahead of them.
class ThermalMoveTest : public ServerMoveTest {
 protected:
  void SetUp() override {
    ServerMoveTest::SetUp();
    workspace = created(releases.first());
    ASSERT_TRUE(workspace);
    ASSERT_EQ(workspace->MarkThermalReviewed(), S_OK);
  }
  CComPtr<IWorkspace> workspace;
};

TEST_F(ThermalMoveTest, UnchangedValuesComeOverUnmarkedIntoAFreshTree) {
  // Kept until the end of the test so that the fresh tree cannot appear at the old one's address.
  CComPtr<ITherm> old;
  ASSERT_EQ(workspace->get_Therm(&old), S_OK);
  VARIANT_BOOL lost = VARIANT_TRUE;
  ASSERT_EQ(server->UpdateThermalSettings(&lost), S_OK);
  EXPECT_EQ(lost, VARIANT_FALSE);
  CComPtr<ITherm> fresh;
  ASSERT_EQ(workspace->get_Therm(&fresh), S_OK);
  EXPECT_NE(fresh.p, old.p);
  for (const CComPtr<IThermSetting>& setting : thermSettings(workspace)) EXPECT_FALSE(bolded(setting));
}

TEST_F(ThermalMoveTest, AChangedValueIsCarriedAndMarked) {
  const CComPtr<IThermSetting> setting = firstRangeSetting(workspace);
  const LONG changed = anotherAllowedValue(setting);
  ASSERT_EQ(setting->put_Value(CComVariant(changed)), S_OK);
  // The number of settings before the move is compared with the number after it, so a setting that
  // was dropped or carried twice would be noticed.
  const std::size_t count = thermSettings(workspace).size();

  VARIANT_BOOL lost = VARIANT_TRUE;
  ASSERT_EQ(server->UpdateThermalSettings(&lost), S_OK);
  EXPECT_EQ(lost, VARIANT_FALSE);
  const CComPtr<IThermSetting> moved = firstRangeSetting(workspace);
  EXPECT_EQ(longValue(moved), changed);
  EXPECT_TRUE(bolded(moved));
  const std::vector<CComPtr<IThermSetting>> settings = thermSettings(workspace);
  EXPECT_EQ(settings.size(), count);
  // Exactly one setting is marked: the changed one, and none that merely came over.
  EXPECT_EQ(std::count_if(settings.begin(), settings.end(), [](IThermSetting* s) { return bolded(s); }), 1);
}

TEST_F(ThermalMoveTest, AValueTheFreshTreeRefusesBecomesTheDefaultAndIsMarked) {
  const CComPtr<IThermSetting> setting = firstRangeSetting(workspace);
  // Read before anything is changed, so this is the value a fresh tree starts with.
  const LONG defaultValue = longValue(setting);
  CComVariant max;
  ASSERT_EQ(setting->get_ValueMax(&max), S_OK);
  ASSERT_EQ(max.ChangeType(VT_I4), S_OK);
  // The old tree allowed more than the builder's tables do.
  auto* impl = static_cast<CCoThermSetting*>(setting.p);
  // The limit is raised on the old tree only. If it were 90, it would become 190 here and the
  // setting would take 140; the fresh tree still stops at 90, refuses 140 and keeps its default.
  ASSERT_EQ(impl->SetValueMax(CComVariant(max.lVal + 100)), S_OK);
  ASSERT_EQ(setting->put_Value(CComVariant(max.lVal + 50)), S_OK);

  VARIANT_BOOL lost = VARIANT_TRUE;
  ASSERT_EQ(server->UpdateThermalSettings(&lost), S_OK);
  // A refused value does not count as lost. The setting itself still exists in the fresh tree, and
  // the mark is what tells of the change.
  EXPECT_EQ(lost, VARIANT_FALSE);
  const CComPtr<IThermSetting> moved = firstRangeSetting(workspace);
  EXPECT_EQ(longValue(moved), defaultValue);
  EXPECT_TRUE(bolded(moved));
}

TEST_F(ThermalMoveTest, ASettingTheFreshTreeLacksIsReportedLostAndItsCounterpartMarked) {
  const CComPtr<IThermSetting> setting = firstRangeSetting(workspace);
  // Renaming the old setting breaks the match from both sides. The fresh tree has nothing called
  // "Retired Setting", which sets lost, and its own first range setting finds no old partner,
  // which is why it is marked.
  ASSERT_EQ(static_cast<CCoThermSetting*>(setting.p)->SetName(u"Retired Setting"), S_OK);
  VARIANT_BOOL lost = VARIANT_FALSE;
  ASSERT_EQ(server->UpdateThermalSettings(&lost), S_OK);
  EXPECT_EQ(lost, VARIANT_TRUE);
  EXPECT_TRUE(bolded(firstRangeSetting(workspace)));
}

TEST_F(ThermalMoveTest, ResetRestoresTheDefaults) {
  const CComPtr<IThermSetting> setting = firstRangeSetting(workspace);
  const LONG defaultValue = longValue(setting);
  ASSERT_EQ(setting->put_Value(CComVariant(anotherAllowedValue(setting))), S_OK);
  // Makes sure the value really moved away from the default; otherwise the last check would pass
  // without any reset.
  ASSERT_NE(longValue(setting), defaultValue);
  EXPECT_EQ(server->ResetThermalSettings(), S_OK);
  // The pointer fetched before the call is still the right one: a reset writes into the existing
  // tree, unlike UpdateThermalSettings, which puts a new one in place.
  EXPECT_EQ(longValue(setting), defaultValue);
}

}  // namespace
}  // namespace server_test
