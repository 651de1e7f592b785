// The server object: its constant answers, the release questions, and the one
// workspace it holds through new, open, save, change and close.

#include "server/workspace/Server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "ServerFixture.h"
#include "platform/CompoundFile.h"
#include "platform/ErrorInfo.h"
#include "platform/Storage.h"
#include "server/release/FormsDatabase.h"
#include "server/release/ReleaseLimits.h"
#include "server/release/VeltoMapReader.h"
#include "server/setup/tests/StoredChoiceCount.h"
#include "server/typelib/ServerErrors.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/Workspace.h"
#include "testing/builders/CompoundFileBuilder.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/LargeRelease.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/NestedFormReleases.h"
#include "testing/builders/NumericRelease.h"
#include "testing/builders/RealisticRelease.h"

namespace server_test {
namespace {

using modules_test::readFile;
using modules_test::writeFile;

// Exercises the server's constant answers, its questions about a release, and the life of the one
// workspace it holds. Releases are pairs in a scratch folder, a ".qrn" map file with a ".bio"
// image of the same name beside it, and a test spoils one half to see which call notices. After a
// failed create or open, holdsWorkspace() probes whether the server is still free, since a
// workspace left behind would block the next create. Cases run in tables; those that succeed in
// creating a workspace close it before the next pass.
class ServerTest : public ServerOverReleases {
 protected:
  // A workspace file in the release folder whose "qRNData" stream holds `record`.
  void writeWorkspaceFile(const char* name, const std::vector<std::uint8_t>& record) {
    // Both objects are released when the helper returns, the stream before its storage. That
    // closes the file, so a test can open it straight away.
    CComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(releases.path(name), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                               &storage),
              S_OK);
    CComPtr<IStream> stream;
    ASSERT_EQ(
        storage->CreateStream(u"qRNData", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &stream),
        S_OK);
    ASSERT_EQ(stream->Write(record.data(), static_cast<ULONG>(record.size()), nullptr), S_OK);
  }
  // Whether the server holds a workspace: NewWorkspace refuses only then.
  bool holdsWorkspace() {
    IWorkspace** none = nullptr;
    // The server looks for a held workspace before it looks at the out pointer. With one held the
    // answer is E_FAIL, without one it is E_POINTER, and in neither case is anything created, so
    // the probe changes nothing and the map name "x" does not matter.
    return server->NewWorkspace(SUB_SYS_MASK_CMOS, CComBSTR(u"x"), none) == E_FAIL;
  }
};

// The module release with one thing of its image spoilt.
std::vector<std::uint8_t> damagedImage(void (*spoil)(fixture::FlashImageSpec::Breaks&)) {
  // The image is sound except for what spoil sets in breaks, so a refusal can be put down to that
  // one thing. spoil is a plain function pointer, which means the lambdas passed in cannot capture
  // anything.
  fixture::FlashImageSpec spec = fixture::flashReleaseWithLogoSpec();
  spoil(spec.breaks);
  return fixture::buildFlashImage(spec);
}

// GetErrorInfo hands over the thread's error object and clears it, so each failure's text can be
// read once. An empty string means that no error was recorded since the last read.
std::u16string errorText() {
  CComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, &info) != S_OK || !info) return {};
  CComBSTR description;
  info->GetDescription(&description);
  return text(description);
}

TEST_F(ServerTest, AnswersItsVersionMasksAndValidity) {
  CComBSTR version;
  ASSERT_EQ(server->get_Version(&version), S_OK);
  EXPECT_EQ(text(version), u"1.1.0.171");
  // The offered mask 0x2E is 2 + 4 + 8 + 32. Splash (16) and bill of materials (1) have numbers of
  // their own but are not part of it, which is why NewWorkspace refuses them.
  const struct {
    HRESULT (IServer::*getter)(LONG*);
    LONG value;
  } masks[] = {
      {&IServer::get_AvailableSubSystems, 0x2E}, {&IServer::get_SUB_SYS_MASK_CMOS, 2},
      {&IServer::get_SUB_SYS_MASK_SMBIOS, 8},    {&IServer::get_SUB_SYS_MASK_ENVCTL, 4},
      {&IServer::get_SUB_SYS_MASK_SPLASH, 16},   {&IServer::get_SUB_SYS_MASK_BOM, 1},
      {&IServer::get_SUB_SYS_MASK_FLEX, 32},
  };
  for (const auto& mask : masks) {
    LONG value = 0;
    EXPECT_EQ(((*server).*mask.getter)(&value), S_OK);
    EXPECT_EQ(value, mask.value);
    EXPECT_EQ(((*server).*mask.getter)(nullptr), E_POINTER);
  }
  VARIANT_BOOL valid = 0;
  EXPECT_EQ(server->get_Valid(&valid), S_OK);
  EXPECT_EQ(valid, VARIANT_TRUE);
  EXPECT_EQ(server->get_Valid(nullptr), E_POINTER);
  EXPECT_EQ(server->get_Version(nullptr), E_POINTER);
  CComBSTR engineVersion;
  EXPECT_EQ(server->get_EfiFlexEngineVersion(&engineVersion), S_OK);
  // Only checked for not being empty, because the text belongs to the engine and not to the
  // server.
  EXPECT_NE(engineVersion.Length(), 0u);
}

TEST_F(ServerTest, ReadBiosIdLeavesItsOutParameterAlone) {
  // A recognisable value that is never used as a string. The call succeeds without writing to it,
  // so a caller has to initialise its own variable and must not take S_OK as a sign that there is
  // an ID to read.
  BSTR untouched = reinterpret_cast<BSTR>(0x1234);
  EXPECT_EQ(server->ReadBiosID(releases.first(), &untouched), S_OK);
  EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x1234));
}

TEST_F(ServerTest, ErrorInformationIsForTheServerInterfaceOnly) {
  CComQIPtr<ISupportErrorInfo> support(server.p);
  ASSERT_TRUE(support);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IServer), S_OK);
  // S_FALSE is the regular way to say no here; it is not a failure code.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IWorkspace), S_FALSE);
}

TEST_F(ServerTest, IsFlexBiosAsksTheEngineAboutTheImageBesideTheMapFile) {
  const CComBSTR plain = releases.add("plain", fixture::flashPlainImage());
  const CComBSTR empty = releases.add("empty", {});
  const CComBSTR missing = releases.add("missing", fixture::flashPlainImage());
  std::filesystem::remove(releases.folder() / "missing.bio");
  const CComBSTR other = releases.add("other", {'M', 'Z', 0x90, 0});
  // Three outcomes have to be kept apart. A module image answers true and a readable image of
  // another kind answers false, both with S_OK, while an image that is missing, empty or damaged
  // gives E_UNEXPECTED.
  const struct {
    const char* name;
    CComBSTR mapFile;
    HRESULT result;
    VARIANT_BOOL answer;
  } cases[] = {
      {"module image", releases.first(), S_OK, VARIANT_TRUE},
      {"plain image", plain, S_OK, VARIANT_FALSE},
      {"bytes of another kind", other, S_OK, VARIANT_FALSE},
      {"empty image", empty, E_UNEXPECTED, VARIANT_FALSE},
      {"missing image", missing, E_UNEXPECTED, VARIANT_FALSE},
      {"module image with a bad CRC", releases.add("crc", damagedImage([](auto& b) { b.badCrc = true; })),
       E_UNEXPECTED, VARIANT_FALSE},
      {"module image with a record outside the file",
       releases.add("outside", damagedImage([](auto& b) { b.moduleTable = 0xFFFFFF00u; })), E_UNEXPECTED,
       VARIANT_FALSE},
      {"module image with an unknown header flag",
       releases.add("flags", damagedImage([](auto& b) { b.flags = 0x83; })), E_UNEXPECTED, VARIANT_FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the check also proves that the
    // answer is written when the call fails.
    VARIANT_BOOL answer = 7;
    EXPECT_EQ(server->IsFlexBios(c.mapFile, &answer), c.result);
    EXPECT_EQ(answer, c.answer);
  }
  EXPECT_EQ(server->IsFlexBios(releases.first(), nullptr), E_POINTER);
}

// The image the module question read serves the create that follows only
// while the file is unchanged.
TEST_F(ServerTest, ACreateAfterTheModuleQuestionReadsAnImageChangedSinceAgain) {
  const std::vector<std::uint8_t> badCrc = damagedImage([](auto& b) { b.badCrc = true; });
  // The damaged image must have the size of the good one. Otherwise the size alone would give the
  // change away, and the second case would not test a rewrite of equal length.
  ASSERT_EQ(badCrc.size(), fixture::flashReleaseWithLogo().size());
  const struct {
    const char* name;
    std::vector<std::uint8_t> image;  // empty: the file is removed
    HRESULT result;
  } cases[] = {
      {"replaced by a plain image", fixture::flashPlainImage(), E_ACCESSDENIED},
      {"rewritten with a bad CRC at its size", badCrc, E_UNEXPECTED},
      {"removed", {}, E_UNEXPECTED},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "changed" + std::to_string(n++);
    const CComBSTR mapFile = releases.add(name, fixture::flashReleaseWithLogo());
    VARIANT_BOOL modules = 7;
    // This question makes the server read the good image. Each case then changes the file behind
    // its back, and a create that relied on the earlier reading would wrongly succeed.
    ASSERT_EQ(server->IsFlexBios(mapFile, &modules), S_OK);
    ASSERT_EQ(modules, VARIANT_TRUE);
    const std::filesystem::path image = releases.folder() / (name + ".bio");
    if (c.image.empty()) {
      std::filesystem::remove(image);
    } else {
      // Taken before the rewrite, so that adding a second to it gives a time that surely differs
      // from the one the server saw.
      const auto written = std::filesystem::last_write_time(image);
      writeFile(image, c.image);
      // A rewrite within the clock's tick keeps the time: the test moves it on.
      std::filesystem::last_write_time(image, written + std::chrono::seconds(1));
    }
    CComPtr<IWorkspace> workspace;
    EXPECT_EQ(server->NewWorkspace(SUB_SYS_MASK_OFFERED, mapFile, &workspace), c.result);
    EXPECT_FALSE(workspace);
    EXPECT_FALSE(holdsWorkspace());
  }
}

TEST_F(ServerTest, IsZephraneBiosFollowsTheReleasesFeatureLists) {
  const std::array<std::uint8_t, 4> date = {0x20, 0x07, 0x08, 0x05};
  const std::vector<std::uint8_t> forms = fixture::RealisticRelease().formsExport();
  // Feature lists that leave out fan control give false, while a release with no lists at all
  // gives true. A map that cannot be loaded gives false with S_OK, not an error; too many choices
  // counts as such a map even though it has no lists.
  const struct {
    const char* name;
    std::vector<std::uint8_t> map;
    VARIANT_BOOL answer;
  } cases[] = {
      {"fan-control feature listed", fixture::RealisticRelease().bytes(), VARIANT_TRUE},
      {"no feature lists",
       fixture::MapFileBuilder().header(2).identity("ID", date).formsExport(forms).bytes(), VARIANT_TRUE},
      {"only the compatibility feature",
       fixture::MapFileBuilder()
           .header(2)
           .identity("ID", date)
           .featurePairs({{fixture::kCompatibilityFeature, fixture::kKnownQualifier}})
           .formsExport(forms)
           .bytes(),
       VARIANT_FALSE},
      {"not a map file", {1, 2, 3}, VARIANT_FALSE},
      {"no feature lists, a full-range numeric question", fixture::NumericRelease{1}.map(), VARIANT_TRUE},
      {"no feature lists, too many setup choices",
       fixture::NumericRelease::withChoices(ReleaseLimits::Choices + 1).map(), VARIANT_FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the map file is written, under one name that each case overwrites. The question is
    // answered without an image beside it.
    writeFile(releases.folder() / "probe.qrn", c.map);
    VARIANT_BOOL answer = 7;
    EXPECT_EQ(server->IsZephraneBIOS(releases.path("probe.qrn"), &answer), S_OK);
    EXPECT_EQ(answer, c.answer);
  }
  EXPECT_EQ(server->IsZephraneBIOS(releases.first(), nullptr), E_POINTER);
}

// The feature question answers as a whole load of the release would.
VARIANT_BOOL fanControlByLoad(const CComBSTR& mapFile) {
  CVeltoMapReader reader;
  // A release that does not load has no fan control, whatever its lists say. That is how the
  // deeply chained forms come to answer false although the feature is listed.
  if (FAILED(reader.Load(mapFile, u"eng"))) return VARIANT_FALSE;
  LONG thermal = 0;
  // Without lists the answer is true straight away. With lists, HasThermalGuid has to succeed and
  // report -1, the value of VARIANT_TRUE.
  return reader.HasGuidLists() == 0 || (SUCCEEDED(reader.HasThermalGuid(&thermal)) && thermal == -1)
             ? VARIANT_TRUE
             : VARIANT_FALSE;
}

// Releases with and without fan control and modules: the create dialog's two
// questions answer as before (fan control as a whole load decides it, without
// building a form model), and the workspace made from each has the modules
// the image test promised; a release whose forms the load refuses has no fan
// control to offer and makes no workspace.
TEST_F(ServerTest, ReleasesWithAndWithoutFanControlAndModulesAreAnsweredAndCreated) {
  const std::array<std::uint8_t, 4> date = {0x20, 0x07, 0x08, 0x05};
  const std::vector<std::uint8_t> forms = fixture::RealisticRelease().formsExport();
  const std::vector<std::uint8_t> compatibilityOnly =
      fixture::MapFileBuilder()
          .header(2)
          .identity("ID", date)
          .featurePairs({{fixture::kCompatibilityFeature, fixture::kKnownQualifier}})
          .formsExport(forms)
          .bytes();
  const struct {
    const char* name;
    std::vector<std::uint8_t> map, image;
    VARIANT_BOOL fanControl, modules;
    // Rows that leave this out expect a workspace; a failure code here sends the row through the
    // short branch that ends in continue.
    HRESULT refused = S_OK;  // what creating a workspace answers, when it fails
  } cases[] = {
      {"fan control and modules", fixture::RealisticRelease().bytes(), fixture::flashReleaseWithLogo(),
       VARIANT_TRUE, VARIANT_TRUE},
      {"fan control, a plain image", fixture::RealisticRelease().bytes(), fixture::flashPlainImage(),
       VARIANT_TRUE, VARIANT_FALSE},
      {"modules without fan control", compatibilityOnly, fixture::flashSecondRelease(), VARIANT_FALSE,
       VARIANT_TRUE},
      {"neither", compatibilityOnly, fixture::flashPlainImage(), VARIANT_FALSE, VARIANT_FALSE},
      {"no feature lists at all, modules without a logo",
       fixture::MapFileBuilder().header(2).identity("ID", date).formsExport(forms).bytes(),
       fixture::flashReleaseWithoutLogo(), VARIANT_TRUE, VARIANT_TRUE},
      {"the large release, fan control listed", fixture::largeReleaseMap(true),
       fixture::flashReleaseWithLogo(), VARIANT_TRUE, VARIANT_TRUE},
      {"the large release without feature lists", fixture::largeReleaseMap(false), fixture::flashPlainImage(),
       VARIANT_TRUE, VARIANT_FALSE},
      {"fan control listed, forms chained 258 deep", fixture::chainedFormsMap(258),
       fixture::flashReleaseWithLogo(), VARIANT_FALSE, VARIANT_TRUE, E_FAIL},
      {"fan control listed, 14 forms each referring to all 14", fixture::formsReferringToAllMap(14),
       fixture::flashReleaseWithLogo(), VARIANT_FALSE, VARIANT_TRUE, E_FAIL},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "table" + std::to_string(n++);
    fixture::writeReleasePair(releases.folder(), name, c.map, c.image);
    const CComBSTR mapFile = releases.path(name + ".qrn");
    VARIANT_BOOL fanControl = 7, modules = 7;
    // The counter is compared around this one call, so an equal count shows that the question
    // built no form model. The comparison has to come before fanControlByLoad(), whose whole load
    // may build some.
    const std::uint64_t modelsBefore = CFormsDatabase::FormModelsBuilt();
    EXPECT_EQ(server->IsZephraneBIOS(mapFile, &fanControl), S_OK);
    EXPECT_EQ(CFormsDatabase::FormModelsBuilt(), modelsBefore);
    EXPECT_EQ(fanControl, c.fanControl);
    EXPECT_EQ(fanControl, fanControlByLoad(mapFile));
    EXPECT_EQ(server->IsFlexBios(mapFile, &modules), S_OK);
    EXPECT_EQ(modules, c.modules);

    CComPtr<IWorkspace> refused;
    // The two questions can still be answered for such a release, and modules are even reported,
    // but creating the workspace needs the forms and fails.
    if (FAILED(c.refused)) {
      EXPECT_EQ(server->NewWorkspace(SUB_SYS_MASK_OFFERED, mapFile, &refused), c.refused);
      EXPECT_FALSE(refused);
      EXPECT_FALSE(holdsWorkspace());
      continue;
    }
    if (!c.modules) {
      // Asking for modules of a plain image has to fail without leaving a workspace held, or the
      // create with the reduced mask below would be refused as a second one.
      EXPECT_EQ(server->NewWorkspace(SUB_SYS_MASK_OFFERED, mapFile, &refused), E_ACCESSDENIED);
    }
    const LONG mask = c.modules ? SUB_SYS_MASK_OFFERED : SUB_SYS_MASK_OFFERED & ~SUB_SYS_MASK_FLEX;
    CComPtr<IWorkspace> workspace = created(mapFile, mask);
    ASSERT_TRUE(workspace);
    VARIANT_BOOL available = 7;
    EXPECT_EQ(workspace->IsFlexAvailable(&available), S_OK);
    EXPECT_EQ(available, c.modules);
    CComPtr<IFlex> flex;
    // Goes to the member directly because get_Flex answers E_ACCESSDENIED when the modules bit is
    // not in the mask, and the plain images are to be looked at as well.
    ASSERT_EQ(static_cast<CWorkspace*>(workspace.p)->m_spFlex.CopyTo(&flex), S_OK);
    CComPtr<IFlexModuleList> list;
    ASSERT_EQ(flex->get_OptionalModuleList(&list), S_OK);
    LONG count = 0;
    // The getter can succeed and still hand back no list; count then stays 0, which is what a
    // release without modules should show.
    if (list) {
      EXPECT_EQ(list->get_Count(&count), S_OK);
    }
    EXPECT_EQ(count > 0, c.modules == VARIANT_TRUE);
    ASSERT_EQ(server->SaveWorkspace(workspace, releases.path(name + ".qrw")), S_OK);
    EXPECT_EQ(server->CloseWorkspace(workspace), S_OK);
  }
}

TEST_F(ServerTest, AReleaseWithTooManySetupChoicesIsRefusedAndHoldsNoWorkspace) {
  const CComBSTR tooMany = releases.add("toomany", fixture::flashSecondRelease());
  // Replaces the map that add() wrote and leaves its good image in place, so the refusal comes
  // from the choices.
  writeFile(releases.folder() / "toomany.qrn",
            fixture::NumericRelease::withChoices(ReleaseLimits::Choices + 1).map());
  // LONG{} gives both elements one type, which the braced list needs. The refusal does not depend
  // on the modules being asked for: the setup component alone brings it about.
  for (const LONG mask : {SUB_SYS_MASK_OFFERED, LONG{SUB_SYS_MASK_CMOS}}) {
    SCOPED_TRACE(mask);
    CComPtr<IWorkspace> workspace;
    EXPECT_EQ(server->NewWorkspace(mask, tooMany, &workspace), QRN_E_TOO_MANY_CHOICES);
    EXPECT_FALSE(workspace);
    EXPECT_FALSE(holdsWorkspace());
  }
}

// A full-range numeric question stays what it was: one choice per value,
// saved and read back.
TEST_F(ServerTest, AWorkspaceOfAFullRangeNumericQuestionIsSavedAndOpened) {
  const CComBSTR numeric = releases.add("numeric", fixture::flashSecondRelease());
  writeFile(releases.folder() / "numeric.qrn", fixture::NumericRelease{1}.map());
  CComPtr<IWorkspace> workspace = created(numeric, SUB_SYS_MASK_CMOS);
  ASSERT_TRUE(workspace);
  const CComBSTR file = releases.path("numeric.qrw");
  ASSERT_EQ(server->SaveWorkspace(workspace, file), S_OK);
  CComPtr<IWorkspace> opened;
  // Opening needs no close first. The server lets go of the workspace it held, while the test's
  // own pointer keeps that object alive.
  ASSERT_EQ(server->OpenWorkspace(file, &opened), S_OK);
  CComPtr<IChoiceList> choices;
  ASSERT_EQ(settingNamed(opened, u"Value 0")->get_ChoiceList(&choices), S_OK);
  LONG count = 0;
  EXPECT_EQ(choices->get_Count(&count), S_OK);
  // One choice for each 16-bit value from 0 to 0xFFFF, which makes 65536. A full-range question
  // therefore has to stay within ReleaseLimits::Choices.
  EXPECT_EQ(count, 0x10000);
}

TEST_F(ServerTest, AStoredChoiceListLongerThanAnyReleaseMakesIsRefused) {
  CComPtr<IWorkspace> workspace = created(releases.first(), SUB_SYS_MASK_OFFERED);
  CComPtr<IChoiceList> choices;
  ASSERT_EQ(settingNamed(workspace, u"[CHECKBOX] Quiet Boot")->get_ChoiceList(&choices), S_OK);
  const std::vector<std::uint8_t> record = workspace_test::savedBytes(workspace, FALSE);
  // The first count is just over the limit, and the second is the largest the field can hold. Both
  // must be refused from the declared number, since the record has no such amount of data behind
  // it.
  for (const ULONG declared : {static_cast<ULONG>(ReleaseLimits::Choices + 1), 0xFFFFFFFFu}) {
    SCOPED_TRACE(declared);
    const std::vector<std::uint8_t> changed = setup_test::withDeclaredChoiceCount(record, choices, declared);
    // Keeps the test from going on with an empty record, which would fail to open for another
    // reason.
    ASSERT_FALSE(changed.empty());
    writeWorkspaceFile("long.qrw", changed);
    CComPtr<IWorkspace> opened;
    EXPECT_EQ(server->OpenWorkspace(releases.path("long.qrw"), &opened), QRN_E_TOO_MANY_CHOICES);
    EXPECT_FALSE(opened);
    // The workspace created above was still held when the first open began; the failed load has
    // released it.
    EXPECT_FALSE(holdsWorkspace());
  }
}

TEST_F(ServerTest, ADamagedFlashImageIsAReleaseWithoutAReadableImage) {
  const CComBSTR damaged = releases.add("damaged", damagedImage([](auto& b) { b.badCrc = true; }));
  // The image is checked even when only setup is asked for. A damaged image is therefore worse
  // than a plain one, from which a setup workspace can be made.
  for (const LONG mask : {SUB_SYS_MASK_OFFERED, LONG{SUB_SYS_MASK_CMOS}}) {
    SCOPED_TRACE(mask);
    CComPtr<IWorkspace> workspace;
    EXPECT_EQ(server->NewWorkspace(mask, damaged, &workspace), E_UNEXPECTED);
    EXPECT_FALSE(workspace);
    EXPECT_FALSE(holdsWorkspace());
  }
}

TEST_F(ServerTest, NewWorkspaceRefusesMasksAndReleasesItCannotServe) {
  const CComBSTR plain = releases.add("plain", fixture::flashPlainImage());
  const struct {
    const char* name;
    LONG mask;
    CComBSTR mapFile;
  } refused[] = {
      {"splash", SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SPLASH, releases.first()},
      {"bill of materials", SUB_SYS_MASK_BOM, releases.first()},
      {"undefined bit", 0x100, releases.first()},
      {"modules of a plain image", SUB_SYS_MASK_FLEX, plain},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    CComPtr<IWorkspace> workspace;
    EXPECT_EQ(server->NewWorkspace(c.mask, c.mapFile, &workspace), E_ACCESSDENIED);
    // Reading the text also clears it, so each pass sees the message of its own refusal and not
    // one left from the pass before.
    EXPECT_EQ(errorText(), u"Invalid request for subsystems.");
    EXPECT_FALSE(workspace);
    EXPECT_FALSE(holdsWorkspace());
  }
}

TEST_F(ServerTest, OneWorkspaceIsHeldAndAFailedCreationHoldsNone) {
  CComPtr<IWorkspace> failed;
  EXPECT_TRUE(FAILED(server->NewWorkspace(SUB_SYS_MASK_CMOS, releases.path("nothing.qrn"), &failed)));
  EXPECT_FALSE(failed);
  EXPECT_FALSE(holdsWorkspace());
  // With nothing held, a missing out pointer is the fault that gets reported. The same call
  // further down answers E_FAIL, because by then a workspace is held and that is checked first.
  EXPECT_EQ(server->NewWorkspace(SUB_SYS_MASK_CMOS, releases.first(), nullptr), E_POINTER);

  CComPtr<IWorkspace> workspace = created(releases.first(), SUB_SYS_MASK_OFFERED);
  ASSERT_TRUE(workspace);
  EXPECT_EQ(maskOf(workspace), SUB_SYS_MASK_OFFERED);
  CComPtr<IWorkspace> second;
  EXPECT_EQ(server->NewWorkspace(SUB_SYS_MASK_CMOS, releases.first(), &second), E_FAIL);
  EXPECT_EQ(server->NewWorkspace(SUB_SYS_MASK_CMOS, releases.first(), nullptr), E_FAIL);
  // The argument is not needed to find the workspace: null closes the held one.
  EXPECT_EQ(server->CloseWorkspace(nullptr), S_OK);
  EXPECT_FALSE(holdsWorkspace());
  // second is still empty after the refused create, so it can be used as the out pointer again.
  EXPECT_EQ(server->NewWorkspace(SUB_SYS_MASK_CMOS, releases.first(), &second), S_OK);
}

TEST_F(ServerTest, CallsOnTheHeldWorkspaceFailWithoutOne) {
  // A workspace the server has never held. Passing it does not make it the held one, so these
  // calls find nothing to work on.
  CComPtr<IWorkspace> stray = workspace_test::newWorkspace();
  HRESULT flags = QRN_UPDATE_QUERY;
  CComBSTR splash;
  VARIANT_BOOL lost = 0;
  EXPECT_EQ(server->SaveWorkspace(stray, releases.path("a.qrw")), E_FAIL);
  EXPECT_EQ(server->ChangeWorkspace(stray, SUB_SYS_MASK_CMOS), E_FAIL);
  EXPECT_EQ(server->UpdateWorkspace(stray, releases.second()), E_FAIL);
  EXPECT_EQ(server->UpdateNonFlexWorkspace(stray, releases.second()), E_FAIL);
  EXPECT_EQ(server->UpdateFlexWorkspace(stray, releases.second(), &flags, &splash), E_FAIL);
  EXPECT_EQ(server->UpdateThermalSettings(&lost), E_FAIL);
  EXPECT_EQ(server->ResetThermalSettings(), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(releases.folder() / "a.qrw"));

  // Still nothing is held, yet the answer is now E_POINTER: these calls check their arguments
  // before they look for the workspace. NewWorkspace does it the other way round.
  EXPECT_EQ(server->SaveWorkspace(nullptr, releases.path("a.qrw")), E_POINTER);
  EXPECT_EQ(server->ChangeWorkspace(nullptr, SUB_SYS_MASK_CMOS), E_POINTER);
  EXPECT_EQ(server->UpdateNonFlexWorkspace(stray, nullptr), E_POINTER);
  EXPECT_EQ(server->UpdateNonFlexWorkspace(nullptr, releases.second()), E_POINTER);
  EXPECT_EQ(server->UpdateFlexWorkspace(stray, releases.second(), nullptr, &splash), E_POINTER);
  EXPECT_EQ(server->UpdateFlexWorkspace(stray, nullptr, &flags, &splash), E_POINTER);
  EXPECT_EQ(server->UpdateThermalSettings(nullptr), E_POINTER);
}

TEST_F(ServerTest, ChangeWorkspaceChecksTheMaskAndTheModules) {
  const CComBSTR plain = releases.add("plain", fixture::flashPlainImage());
  CComPtr<IWorkspace> workspace = created(plain, SUB_SYS_MASK_CMOS);
  EXPECT_EQ(server->ChangeWorkspace(workspace, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SPLASH), E_ACCESSDENIED);
  EXPECT_EQ(server->ChangeWorkspace(workspace, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_FLEX), E_ACCESSDENIED);
  EXPECT_EQ(errorText(), u"Invalid request for subsystems.");
  // The mask is checked as a whole before it is stored, so a refused change leaves the old one in
  // force.
  EXPECT_EQ(maskOf(workspace), SUB_SYS_MASK_CMOS);
  EXPECT_EQ(server->ChangeWorkspace(workspace, SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_ENVCTL), S_OK);
  // The new mask replaces the old one and is not added to it: setup (2) is gone and 8 + 4 = 12
  // remains.
  EXPECT_EQ(maskOf(workspace), SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_ENVCTL);

  EXPECT_EQ(server->CloseWorkspace(workspace), S_OK);
  CComPtr<IWorkspace> modules = created(releases.first(), SUB_SYS_MASK_CMOS);
  // What counts is whether the release has modules, not whether the workspace was created with
  // them. The plain image above was refused the same mask.
  EXPECT_EQ(server->ChangeWorkspace(modules, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_FLEX), S_OK);
  EXPECT_EQ(maskOf(modules), SUB_SYS_MASK_CMOS | SUB_SYS_MASK_FLEX);
}

TEST_F(ServerTest, SavedWorkspaceOpensEqualAndBecomesTheHeldOne) {
  CComPtr<IWorkspace> workspace = created(releases.first(), SUB_SYS_MASK_OFFERED);
  ASSERT_EQ(firstSmbiosNode(workspace)->put_Value(CComBSTR(u"Board 7")), S_OK);
  const CComBSTR file = releases.path("saved.qrw");
  ASSERT_EQ(server->SaveWorkspace(workspace, file), S_OK);
  VARIANT_BOOL requiresSave = VARIANT_TRUE;
  EXPECT_EQ(workspace->get_RequiresSave(&requiresSave), S_OK);
  EXPECT_EQ(requiresSave, VARIANT_FALSE);
  // Taken after the save, as the record the opened workspace has to reproduce byte for byte.
  const std::vector<std::uint8_t> saved = workspace_test::savedBytes(workspace, FALSE);

  CComPtr<IWorkspace> opened;
  ASSERT_EQ(server->OpenWorkspace(file, &opened), S_OK);
  // workspace still owns the first object, so unequal pointers show that opening made a new one.
  EXPECT_NE(opened.p, workspace.p);
  EXPECT_EQ(workspace_test::savedBytes(opened, FALSE), saved);
  EXPECT_EQ(workspaceText(opened, &IWorkspace::get_MapFilePath), text(releases.first()));
  // The opened workspace is the held one: saving saves it, not the first.
  ASSERT_EQ(firstSmbiosNode(opened)->put_Value(CComBSTR(u"Board 8")), S_OK);
  // The argument names the first workspace, but what gets written is the held one. The first still
  // says "Board 7", so finding "Board 8" after reopening tells which of the two was saved.
  ASSERT_EQ(server->SaveWorkspace(workspace, file), S_OK);
  CComPtr<IWorkspace> reopened;
  ASSERT_EQ(server->OpenWorkspace(file, &reopened), S_OK);
  CComBSTR value;
  EXPECT_EQ(firstSmbiosNode(reopened)->get_Value(&value), S_OK);
  EXPECT_EQ(text(value), u"Board 8");
}

TEST_F(ServerTest, OpenFailuresAnswerTheStorageErrorAndHoldNoWorkspace) {
  writeFile(releases.folder() / "text.qrw", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'i', 'l', 'e'});
  writeFile(releases.folder() / "deep.qrw", fixture::nestedStoragesFile(33000));
  {
    // The inner block closes the file before the table is run. It is a proper compound file whose
    // only stream has another name, so the open gets past the storage and fails at the stream.
    CComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(releases.path("nostream.qrw"),
                               STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &storage),
              S_OK);
    CComPtr<IStream> other;
    ASSERT_EQ(
        storage->CreateStream(u"Other", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &other),
        S_OK);
  }
  // Each row fails at a different stage: the name, the file, the compound format, the storage tree
  // or the stream. STG_E_FILEALREADYEXISTS is the storage API's code for a file that exists but is
  // no compound file.
  const struct {
    const char* name;
    CComBSTR file;
    HRESULT result;
  } cases[] = {
      {"empty name", CComBSTR(u""), E_FAIL},
      {"no compound file", releases.path("text.qrw"), STG_E_FILEALREADYEXISTS},
      {"no workspace stream", releases.path("nostream.qrw"), STG_E_FILENOTFOUND},
      {"missing file", releases.path("missing.qrw"), STG_E_FILENOTFOUND},
      {"storages nested 33000 deep", releases.path("deep.qrw"), STG_E_DOCFILECORRUPT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CComPtr<IWorkspace> opened;
    EXPECT_EQ(server->OpenWorkspace(c.file, &opened), c.result);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(holdsWorkspace());
  }
  EXPECT_EQ(server->OpenWorkspace(releases.path("text.qrw"), nullptr), E_POINTER);
}

TEST_F(ServerTest, AFailedLoadReleasesTheWorkspaceHeldBefore) {
  CComPtr<IWorkspace> workspace = created(releases.first(), SUB_SYS_MASK_CMOS);
  const char garbage[] = "not a workspace record";
  // The file is a valid compound file with the right stream name, so opening it gets as far as
  // loading the record, and only the content is wrong.
  writeWorkspaceFile("bad.qrw", std::vector<std::uint8_t>(garbage, garbage + sizeof garbage));
  // A file that cannot be opened at all leaves the held workspace alone.
  CComPtr<IWorkspace> opened;
  EXPECT_EQ(server->OpenWorkspace(releases.path("missing.qrw"), &opened), STG_E_FILENOTFOUND);
  // The server gives up the old workspace only once the new file and its stream could be opened.
  // After that point a failure leaves it with none, as the next open shows.
  EXPECT_TRUE(holdsWorkspace());
  EXPECT_TRUE(FAILED(server->OpenWorkspace(releases.path("bad.qrw"), &opened)));
  EXPECT_FALSE(opened);
  EXPECT_FALSE(holdsWorkspace());
}

TEST_F(ServerTest, AWorkspaceWhoseModulesCannotBeRestoredIsRefusedAndLeftAsItWas) {
  CComPtr<IWorkspace> workspace = created(releases.first(), SUB_SYS_MASK_OFFERED);
  std::vector<std::uint8_t> record = workspace_test::savedBytes(workspace, FALSE);
  record.resize(record.size() / 2 + 1);  // the modules record, the last and largest, cut
  writeWorkspaceFile("cut.qrw", record);
  // Read after the cut record was written, so the last check tells whether the failed open wrote
  // anything to the file.
  const std::vector<std::uint8_t> before = readFile(releases.folder() / "cut.qrw");
  CComPtr<IWorkspace> opened;
  EXPECT_EQ(server->OpenWorkspace(releases.path("cut.qrw"), &opened), E_FAIL);
  EXPECT_FALSE(opened);
  // A workspace with readable setup data but broken modules is not kept in part: the open fails as
  // a whole, and the workspace held before is gone too.
  EXPECT_FALSE(holdsWorkspace());
  EXPECT_EQ(readFile(releases.folder() / "cut.qrw"), before);
}

TEST_F(ServerTest, RefusedSavesLeaveTheFolderAsItWas) {
  CComPtr<IWorkspace> workspace = created(releases.first(), SUB_SYS_MASK_CMOS);
  const std::filesystem::path locked = releases.folder() / "locked.qrw";
  // Short known contents, so the loop can tell after each refused save that the old file was
  // neither emptied nor replaced.
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  writeFile(locked, old);
  // Root passes every access check; the owner's write bit still decides.
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  std::filesystem::create_directory(releases.folder() / "folder.qrw");
  std::filesystem::create_directory(releases.folder() / "sealed");
  // Without its write bit the folder takes no new file, so this save cannot even start one,
  // whereas the locked file sits in a folder that is writable.
  ASSERT_EQ(::chmod((releases.folder() / "sealed").c_str(), 0555), 0);
  const struct {
    const char* name;
    CComBSTR file;
    HRESULT result;
  } cases[] = {
      {"read-only file", releases.path("locked.qrw"), STG_E_ACCESSDENIED},
      {"a folder", releases.path("folder.qrw"), STG_E_ACCESSDENIED},
      {"read-only folder", releases.path("sealed/saved.qrw"), STG_E_ACCESSDENIED},
      {"missing folder", releases.path("missing/saved.qrw"), STG_E_PATHNOTFOUND},
      {"empty name", CComBSTR(u""), E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(server->SaveWorkspace(workspace, c.file), c.result);
    EXPECT_EQ(readFile(locked), old);
    EXPECT_TRUE(std::filesystem::is_empty(releases.folder() / "sealed"));
    // The anchor, both release pairs, the locked file and the two folders.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(releases.folder()),
                            std::filesystem::directory_iterator()),
              8);
  }
}

}  // namespace
}  // namespace server_test
