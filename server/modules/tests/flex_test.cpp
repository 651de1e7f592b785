// The modules object over a release: its list, selection rules, size
// remaining, snapshot and undo, persistence, and the answers without an engine.

#include <gmock/gmock.h>

#include "platform/ComBSTR.h"
#include "platform/ComRuntime.h"
#include "platform/Global.h"
#include "platform/Persist.h"
#include "platform/tests/TestStream.h"
#include "server/modules/FlexModuleList.h"
#include "server/typelib/ServerErrors.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/LogoPictures.h"
#include "testing/modules/ModulesFixture.h"

namespace modules_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::vector<std::u16string> kDefaultSelection = {u"Boot Logo", u"Board Badge", u"English",
                                                       u"Platform Security"};

class FlexTest : public RegisteredComponents {};

TEST_F(FlexTest, ListGroupsKindsInOrderOfFirstAppearanceAndSortsNamesWithinAKind) {
  FlexUnderTest flex = flexOver(fixture::flashReleaseWithLogo());
  EXPECT_THAT(listNames(flex.flex),
              ElementsAre(u"Boot Logo", u"Board Badge", u"Deutsch", u"English", u"Francais",
                          u"Diagnostics Suite", u"Network Boot", u"Network Stack", u"Platform Security"));
}

TEST(ModuleSort, ComparesWithoutCaseFirstThenByCodeUnit) {
  const struct {
    std::u16string_view left, right;
    bool less;
  } cases[] = {
      {u"abc", u"ABD", true}, {u"ABD", u"abc", false}, {u"B", u"a", false},       {u"A", u"a", true},
      {u"a", u"A", false},    {u"ab", u"abc", true},   {u"same", u"same", false}, {u"", u"a", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortDescriptionLess(c.left, c.right), c.less)
        << std::string(c.left.begin(), c.left.end()) << " < " << std::string(c.right.begin(), c.right.end());
  }
}

TEST_F(FlexTest, ModuleGettersAnswerTheEngineModuleAsMinusOneOrZero) {
  FlexUnderTest flex = flexOver(fixture::flashReleaseWithLogo());
  const struct {
    const char16_t* name;
    GUID handle;
    MODULE_TYPE type;
    VARIANT_BOOL required, updateable, locked, displayable;
  } cases[] = {
      {u"Boot Logo", fixture::kFlashLogo, QRN_MOD_TYPE_LOGO, 0, -1, 0, -1},
      {u"Board Badge", fixture::kFlashBadge, QRN_MOD_TYPE_BADGE, 0, -1, 0, -1},
      {u"English", fixture::kFlashEnglish, QRN_MOD_TYPE_LANGUAGE, 0, -1, 0, -1},
      {u"Network Boot", fixture::kFlashNetworkBoot, QRN_MOD_TYPE_NORMAL, 0, -1, 0, -1},
      {u"Platform Security", fixture::kFlashSecurity, QRN_MOD_TYPE_NORMAL, -1, 0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    CComPtr<IFlexModule> module = moduleNamed(flex.flex, c.name);
    ASSERT_TRUE(module);
    MODULE_TYPE type{};
    GUID handle{};
    VARIANT_BOOL required = 1, updateable = 1, locked = 1, displayable = 1, isDefault = 1, userData = 1;
    CComBSTR longDescription;
    EXPECT_EQ(module->get_Type(&type), S_OK);
    EXPECT_EQ(module->get_Handle(&handle), S_OK);
    EXPECT_EQ(module->get_Required(&required), S_OK);
    EXPECT_EQ(module->get_UserUpdateable(&updateable), S_OK);
    EXPECT_EQ(module->get_InUpdateLocked(&locked), S_OK);
    EXPECT_EQ(module->get_Displayable(&displayable), S_OK);
    EXPECT_EQ(module->get_Default(&isDefault), S_OK);
    EXPECT_EQ(module->get_ContainsUserData(&userData), S_OK);
    EXPECT_EQ(module->get_LongDescription(&longDescription), S_OK);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(handle, c.handle);
    EXPECT_EQ(required, c.required);
    EXPECT_EQ(updateable, c.updateable);
    EXPECT_EQ(locked, c.locked);
    EXPECT_EQ(displayable, c.displayable);
    EXPECT_EQ(isDefault, VARIANT_FALSE);
    EXPECT_EQ(userData, VARIANT_FALSE);
    EXPECT_EQ(longDescription.view(), std::u16string(c.name) + u" module");
    EXPECT_EQ(module->get_Type(nullptr), E_POINTER);
  }
}

TEST_F(FlexTest, ListCursorCountAndLookupByHandle) {
  FlexUnderTest flex = flexOver(fixture::flashReleaseWithLogo());
  CComPtr<IFlexModuleList> list;
  ASSERT_EQ(flex->get_OptionalModuleList(&list), S_OK);
  ASSERT_TRUE(list);
  LONG count = 0;
  VARIANT_BOOL eol = 0;
  EXPECT_EQ(list->get_Count(&count), S_OK);
  EXPECT_EQ(count, 9);
  EXPECT_EQ(list->get_EOL(&eol), S_OK);
  EXPECT_EQ(eol, VARIANT_TRUE) << "the cursor starts past the end";

  CComPtr<IFlexModule> module;
  ASSERT_EQ(list->GetFirst(&module), S_OK);
  EXPECT_TRUE(CComQIPtr<IFlexLogoModule>(module.p)) << "the logo module comes as a logo wrapper";
  EXPECT_EQ(list->get_EOL(&eol), S_OK);
  EXPECT_EQ(eol, VARIANT_FALSE);
  for (int i = 1; i < 9; ++i) {
    module.Release();
    ASSERT_EQ(list->GetNext(&module), S_OK);
    ASSERT_TRUE(module);
  }
  module.Release();
  EXPECT_EQ(list->GetNext(&module), S_OK);
  EXPECT_FALSE(module);
  EXPECT_EQ(list->GetNext(&module), S_OK);
  EXPECT_FALSE(module);
  EXPECT_EQ(list->get_EOL(&eol), S_OK);
  EXPECT_EQ(eol, VARIANT_TRUE);

  GUID logoHandle = fixture::kFlashLogo;
  ASSERT_EQ(list->GetModule(&logoHandle, &module), S_OK);
  ASSERT_TRUE(module);
  EXPECT_EQ(shortName(module), u"Boot Logo");
  EXPECT_FALSE(CComQIPtr<IFlexLogoModule>(module.p)) << "a lookup by handle makes a plain module wrapper";
  module.Release();
  GUID unknown = makeGuid("12345678-0000-4000-8000-000000000000");
  EXPECT_EQ(list->GetModule(&unknown, &module), S_OK);
  EXPECT_FALSE(module);
  EXPECT_EQ(list->GetModule(nullptr, &module), E_POINTER);
  EXPECT_EQ(list->GetFirst(nullptr), E_POINTER);
}

struct SelectionStep {
  const char16_t* name;
  VARIANT_BOOL value;
  HRESULT expected;
};

struct SelectionCase {
  const char* title;
  std::vector<SelectionStep> steps;
  std::vector<std::u16string> selected;
};

TEST_F(FlexTest, SelectingFollowsRequirementsAndLockedModulesRefuseChange) {
  const SelectionCase cases[] = {
      {"the defaults after loading", {}, kDefaultSelection},
      {"selecting a module selects what it requires",
       {{u"Network Boot", -1, S_OK}},
       {u"Boot Logo", u"Board Badge", u"English", u"Network Boot", u"Network Stack", u"Platform Security"}},
      {"deselecting a module deselects what requires it",
       {{u"Network Boot", -1, S_OK}, {u"Network Stack", 0, S_OK}},
       kDefaultSelection},
      {"a locked module refuses to leave the update", {{u"Platform Security", 0, E_FAIL}}, kDefaultSelection},
      {"only -1 and 0 are selections", {{u"Francais", 1, E_INVALIDARG}}, kDefaultSelection},
      {"languages select independently",
       {{u"Francais", -1, S_OK}, {u"English", 0, S_OK}},
       {u"Boot Logo", u"Board Badge", u"Francais", u"Platform Security"}},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.title);
    FlexUnderTest flex = flexOver(fixture::flashReleaseWithLogo());
    for (const SelectionStep& step : c.steps)
      EXPECT_EQ(moduleNamed(flex.flex, step.name)->put_InUpdate(step.value), step.expected);
    EXPECT_THAT(selectedNames(flex.flex), ElementsAreArray(c.selected));
  }
}

TEST_F(FlexTest, SizeRemainingCountsSelectedPayloadsAndGoesBelowZero) {
  FlexUnderTest flex = flexOver(fixture::flashReleaseWithLogo());
  const LONG initial = sizeRemaining(flex.flex);
  EXPECT_GT(initial, 0);
  ASSERT_EQ(moduleNamed(flex.flex, u"Network Boot")->put_InUpdate(VARIANT_TRUE), S_OK);
  EXPECT_EQ(initial - sizeRemaining(flex.flex), (64 + 32) << 10) << "the module and what it requires";
  ASSERT_EQ(moduleNamed(flex.flex, u"Diagnostics Suite")->put_InUpdate(VARIANT_TRUE), S_OK);
  EXPECT_LT(sizeRemaining(flex.flex), 0);
  EXPECT_EQ(flex->RestoreTavixDefaults(), S_OK);
  EXPECT_EQ(sizeRemaining(flex.flex), initial);
  EXPECT_THAT(selectedNames(flex.flex), ElementsAreArray(kDefaultSelection));
}

TEST_F(FlexTest, RestoringDefaultsRemovesTheLogoPicture) {
  FlexUnderTest flex = flexOver(fixture::flashReleaseWithLogo());
  CComPtr<IStream> picture;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &picture), S_OK);
  const std::vector<std::uint8_t> bmp = fixture::logoBmp(16, 8);
  ASSERT_EQ(picture->Write(bmp.data(), static_cast<ULONG>(bmp.size()), nullptr), S_OK);
  ASSERT_EQ(logoOf(flex.flex)->SetImageStream(picture), S_OK);
  ASSERT_EQ(moduleNamed(flex.flex, u"Francais")->put_InUpdate(VARIANT_TRUE), S_OK);
  ASSERT_EQ(flex->put_IsDirty(VARIANT_FALSE), S_OK);

  EXPECT_EQ(flex->RestoreTavixDefaults(), S_OK);
  VARIANT_BOOL hasPicture = -1, dirty = 0;
  EXPECT_EQ(moduleNamed(flex.flex, u"Boot Logo")->get_ContainsUserData(&hasPicture), S_OK);
  EXPECT_EQ(hasPicture, VARIANT_FALSE);
  EXPECT_THAT(selectedNames(flex.flex), ElementsAreArray(kDefaultSelection));
  EXPECT_EQ(flex->get_IsDirty(&dirty), S_OK);
  EXPECT_EQ(dirty, VARIANT_TRUE);
}

TEST_F(FlexTest, SnapshotReappliesAndUndoReturnsToTheReleaseSelection) {
  FlexUnderTest flex = flexOver(fixture::flashReleaseWithLogo());
  EXPECT_EQ(flex->ReapplyFlexModulesSnapshot(), S_FALSE) << "no snapshot yet";
  ASSERT_EQ(moduleNamed(flex.flex, u"Network Boot")->put_InUpdate(VARIANT_TRUE), S_OK);
  const std::vector<std::u16string> snapshotSelection = selectedNames(flex.flex);
  const LONG snapshotSize = sizeRemaining(flex.flex);
  ASSERT_EQ(flex->TakeFlexModulesSnapshot(), S_OK);

  ASSERT_EQ(moduleNamed(flex.flex, u"Diagnostics Suite")->put_InUpdate(VARIANT_TRUE), S_OK);
  ASSERT_EQ(moduleNamed(flex.flex, u"English")->put_InUpdate(VARIANT_FALSE), S_OK);
  EXPECT_EQ(flex->ReapplyFlexModulesSnapshot(), S_OK);
  EXPECT_THAT(selectedNames(flex.flex), ElementsAreArray(snapshotSelection));
  EXPECT_EQ(sizeRemaining(flex.flex), snapshotSize);

  ASSERT_EQ(moduleNamed(flex.flex, u"Francais")->put_InUpdate(VARIANT_TRUE), S_OK);
  EXPECT_EQ(flex->ReapplyFlexModulesSnapshot(), S_OK) << "the snapshot stays for later use";
  EXPECT_THAT(selectedNames(flex.flex), ElementsAreArray(snapshotSelection));

  EXPECT_EQ(flex->UndoAllFlexChanges(), S_OK);
  EXPECT_THAT(selectedNames(flex.flex), ElementsAreArray(kDefaultSelection));
  EXPECT_EQ(flex->UndoAllFlexChanges(), S_OK) << "also with nothing to undo";
}

TEST_F(FlexTest, PersistedStateComesBackInAServerCreatedObject) {
  FlexUnderTest flex = flexOver(fixture::flashReleaseWithLogo());
  ASSERT_EQ(moduleNamed(flex.flex, u"Network Boot")->put_InUpdate(VARIANT_TRUE), S_OK);
  ASSERT_EQ(logoOf(flex.flex)->SetImageStream(nullptr), E_POINTER);
  CComQIPtr<IPersistStreamInit> persist(flex.flex.p);
  ASSERT_TRUE(persist);
  EXPECT_EQ(persist->IsDirty(), S_OK);
  CComPtr<IStream> record;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &record), S_OK);
  ASSERT_EQ(persist->Save(record, TRUE), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);

  CComPtr<IFlex> restored;
  ASSERT_EQ(CoCreateInstance(CLSID_Flex, nullptr, CLSCTX_INPROC_SERVER, IID_IFlex,
                             reinterpret_cast<void**>(&restored)),
            S_OK);
  CComQIPtr<IPersistStreamInit> restoredPersist(restored.p);
  ASSERT_TRUE(restoredPersist);
  LARGE_INTEGER zero{};
  ASSERT_EQ(record->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(restoredPersist->Load(record), S_OK);
  EXPECT_EQ(listNames(restored), listNames(flex.flex));
  EXPECT_EQ(selectedNames(restored), selectedNames(flex.flex));
  EXPECT_EQ(sizeRemaining(restored), sizeRemaining(flex.flex));
}

TEST_F(FlexTest, SaveClearsTheFlagOnlyAfterTheEngineWroteItsStateAndClearingWasAsked) {
  constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);
  const struct {
    const char* what;
    std::size_t writeLimit;
    BOOL clear;
    bool saved;
    VARIANT_BOOL dirtyAfter;
  } cases[] = {
      {"nothing written, asked to clear", 0, TRUE, false, VARIANT_TRUE},
      {"the state cut short, asked to clear", 4096, TRUE, false, VARIANT_TRUE},
      {"the whole state, not asked to clear", kUnlimited, FALSE, true, VARIANT_TRUE},
      {"the whole state, asked to clear", kUnlimited, TRUE, true, VARIANT_FALSE},
  };
  FlexUnderTest flex = flexOver(fixture::flashReleaseWithLogo());
  CComQIPtr<IPersistStreamInit> persist(flex.flex.p);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(flex->put_IsDirty(VARIANT_TRUE), S_OK);
    TestStream stream;
    stream.writeLimit = c.writeLimit;
    EXPECT_EQ(SUCCEEDED(persist->Save(&stream, c.clear)), c.saved);
    VARIANT_BOOL dirty = 0;
    EXPECT_EQ(flex->get_IsDirty(&dirty), S_OK);
    EXPECT_EQ(dirty, c.dirtyAfter);
  }

  FlexUnderTest withoutEngine = newFlex();
  CComQIPtr<IPersistStreamInit> noEngine(withoutEngine.flex.p);
  ASSERT_EQ(withoutEngine->put_IsDirty(VARIANT_TRUE), S_OK);
  TestStream stream;
  EXPECT_EQ(noEngine->Save(&stream, TRUE), E_FAIL);
  EXPECT_EQ(noEngine->IsDirty(), S_OK) << "no engine, nothing saved";
}

TEST_F(FlexTest, OnlyMinusOneCountsAsDirty) {
  FlexUnderTest flex = newFlex();
  CComQIPtr<IPersistStreamInit> persist(flex.flex.p);
  VARIANT_BOOL dirty = -1;
  EXPECT_EQ(flex->get_IsDirty(&dirty), S_OK);
  EXPECT_EQ(dirty, VARIANT_FALSE) << "clean at creation";
  const struct {
    VARIANT_BOOL stored;
    HRESULT persistAnswer;
  } cases[] = {{VARIANT_TRUE, S_OK}, {1, S_FALSE}, {VARIANT_FALSE, S_FALSE}};
  for (const auto& c : cases) {
    EXPECT_EQ(flex->put_IsDirty(c.stored), S_OK);
    EXPECT_EQ(flex->get_IsDirty(&dirty), S_OK);
    EXPECT_EQ(dirty, c.stored) << "stored unchanged";
    EXPECT_EQ(persist->IsDirty(), c.persistAnswer);
  }
}

TEST_F(FlexTest, WithoutAnEngineEveryCallThatNeedsOneFails) {
  FlexUnderTest flex = newFlex();
  CComBSTR text;
  LONG size = 0;
  BYTE data[4] = {}, mask[4] = {}, vendor[16] = {};
  CComBSTR name(u"Setup"), target(u"out.bio");
  CComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  CComQIPtr<IPersistStreamInit> persist(flex.flex.p);
  EXPECT_EQ(flex->get_BiosFileVersion(&text), E_FAIL);
  EXPECT_EQ(flex->get_SizeRemaining(&size), E_FAIL);
  EXPECT_EQ(flex->CreateBiosUpdateFile(target), E_FAIL);
  EXPECT_EQ(flex->RestoreTavixDefaults(), E_FAIL);
  EXPECT_EQ(flex->SetVariable(name, data, mask, 4, vendor), E_FAIL);
  EXPECT_EQ(flex->TakeFlexModulesSnapshot(), E_FAIL);
  EXPECT_EQ(flex->UndoAllFlexChanges(), E_FAIL);
  EXPECT_EQ(persist->Save(stream, TRUE), E_FAIL);
  EXPECT_EQ(flex->ReapplyFlexModulesSnapshot(), S_FALSE);
  CComPtr<IFlexModuleList> list;
  EXPECT_EQ(flex->get_OptionalModuleList(&list), S_OK);
  EXPECT_FALSE(list);
  VARIANT_BOOL valid = 0;
  EXPECT_EQ(flex->get_ValidUpdate(&valid), S_OK);
  EXPECT_EQ(valid, VARIANT_TRUE);
  EXPECT_FALSE(std::filesystem::exists("out.bio"));
}

TEST_F(FlexTest, AMissingEngineFailsCreationAndNothingIsLoaded) {
  fixture::TempFile image(fixture::flashReleaseWithLogo(), "release.bio");
  registerEngine(false);
  FlexUnderTest flex = newFlex();
  const HRESULT init = flex.impl->InitFromBiosFile(image.wide().c_str());
  LONG isFlex = -1;
  CComBSTR path(image.wide().c_str());
  const HRESULT check = flex->CheckIfFlexCapsule(path, &isFlex);
  registerEngine(true);
  EXPECT_TRUE(FAILED(init));
  EXPECT_TRUE(FAILED(check));
  EXPECT_EQ(isFlex, 0);
  CComBSTR text;
  EXPECT_EQ(flex->get_BiosFileVersion(&text), E_FAIL);
}

TEST_F(FlexTest, ANonModuleImageLoadsWithoutAListButKeepsTheEngine) {
  FlexUnderTest flex = flexOver(fixture::flashPlainImage());
  CComPtr<IFlexModuleList> list;
  EXPECT_EQ(flex->get_OptionalModuleList(&list), S_OK);
  EXPECT_FALSE(list);
  CComBSTR version;
  EXPECT_EQ(flex->get_BiosFileVersion(&version), S_OK);
  EXPECT_EQ(version.view(), u"QrnFlexEngine 1.0.0");
  EXPECT_EQ(flex->TakeFlexModulesSnapshot(), E_FAIL);
  LONG isFlex = -1;
  CComBSTR path(flex.image->wide().c_str());
  EXPECT_EQ(flex->CheckIfFlexCapsule(path, &isFlex), S_OK);
  EXPECT_EQ(isFlex, 0);
  VARIANT_BOOL dirty = 0;
  EXPECT_EQ(flex->get_IsDirty(&dirty), S_OK);
  EXPECT_EQ(dirty, VARIANT_TRUE);
}

TEST_F(FlexTest, InitialisingAgainReplacesTheImageAndItsList) {
  fixture::TempFile plain(fixture::flashPlainImage(), "plain.bio");
  fixture::TempFile second(fixture::flashSecondRelease(), "second.bio");
  const struct {
    const char* title;
    const std::u16string path;
    bool hasList;
  } steps[] = {
      {"a plain image drops the list", plain.wide(), false},
      {"the next release brings its own list", second.wide(), true},
      {"an empty path loads nothing", u"", false},
  };
  FlexUnderTest flex = flexOver(fixture::flashReleaseWithLogo());
  for (const auto& step : steps) {
    SCOPED_TRACE(step.title);
    EXPECT_EQ(flex.impl->InitFromBiosFile(step.path.c_str()), S_OK);
    CComPtr<IFlexModuleList> list;
    EXPECT_EQ(flex->get_OptionalModuleList(&list), S_OK);
    EXPECT_EQ(list != nullptr, step.hasList);
    CComBSTR version;
    EXPECT_EQ(flex->get_BiosFileVersion(&version), S_OK) << "the engine stays";
  }
  EXPECT_EQ(flex.impl->InitFromBiosFile(second.wide().c_str()), S_OK);
  EXPECT_THAT(listNames(flex.flex),
              ElementsAre(u"Boot Logo", u"Board Badge", u"Deutsch", u"English", u"Diagnostics Suite",
                          u"Network Boot", u"Network Stack", u"Platform Security", u"Remote Management"));
}

TEST_F(FlexTest, ImageTestAndLoadOnHostileFiles) {
  fixture::FlashImageSpec badCrc = fixture::flashReleaseWithLogoSpec();
  badCrc.breaks.badCrc = true;
  fixture::FlashImageSpec truncated = fixture::flashReleaseWithLogoSpec();
  truncated.breaks.truncateTo = 0x300;
  fixture::FlashImageSpec unknownFlags = fixture::flashReleaseWithLogoSpec();
  unknownFlags.breaks.flags = 0x83;
  const struct {
    const char* title;
    std::vector<std::uint8_t> bytes;
    bool write;
    HRESULT checkAnswer;
    LONG isFlex;
    HRESULT initAnswer;
  } cases[] = {
      {"module image", fixture::flashReleaseWithLogo(), true, S_OK, 1, S_OK},
      {"second release", fixture::flashSecondRelease(), true, S_OK, 1, S_OK},
      {"plain image", fixture::flashPlainImage(), true, S_OK, 0, S_OK},
      // An image of the engine's format that fails its test is damaged: no readable image.
      {"bad CRC", fixture::buildFlashImage(badCrc), true, E_UNEXPECTED, 0, E_UNEXPECTED},
      {"truncated", fixture::buildFlashImage(truncated), true, E_UNEXPECTED, 0, E_UNEXPECTED},
      {"unknown header flags", fixture::buildFlashImage(unknownFlags), true, E_UNEXPECTED, 0, E_UNEXPECTED},
      {"not an image", {'M', 'Z', 0, 0}, true, S_OK, 0, S_OK},
      {"empty file", {}, true, E_UNEXPECTED, 0, E_UNEXPECTED},
      {"missing file", {}, false, E_UNEXPECTED, 0, E_UNEXPECTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    fixture::TempFile file(c.bytes, "release.bio");
    if (!c.write) std::filesystem::remove(file.path());
    CComBSTR path(file.wide().c_str());
    FlexUnderTest flex = newFlex();
    LONG isFlex = -1;
    EXPECT_EQ(flex->CheckIfFlexCapsule(path, &isFlex), c.checkAnswer);
    EXPECT_EQ(isFlex, c.isFlex);
    EXPECT_EQ(flex.impl->InitFromBiosFile(path), c.initAnswer);
    CComPtr<IFlexModuleList> list;
    EXPECT_EQ(flex->get_OptionalModuleList(&list), S_OK);
    EXPECT_EQ(list != nullptr, c.isFlex == 1);
  }
}

TEST_F(FlexTest, SetVariableAnswersWhetherTheImageTakesTheVariable) {
  BYTE vendorSetup[16], vendorOther[16];
  guidToBytes(fixture::kSetupVendor, vendorSetup);
  guidToBytes(makeGuid("11111111-2222-4333-8444-555555555555"), vendorOther);
  std::vector<BYTE> data(fixture::kFlashSetupSize + 1, 0x5A), mask(fixture::kFlashSetupSize + 1, 0xFF);
  const struct {
    const char* title;
    bool variableStore;
    const char16_t* name;
    BYTE* vendor;
    LONG size;
    HRESULT expected;
  } cases[] = {
      {"declared variable", true, u"Setup", vendorSetup, 16, S_OK},
      {"whole declared size", true, u"OemDefault", vendorSetup, static_cast<LONG>(fixture::kFlashSetupSize),
       S_OK},
      {"above the declared size", true, u"Setup", vendorSetup,
       static_cast<LONG>(fixture::kFlashSetupSize + 1), QRN_E_VARIABLE_TOO_LONG},
      {"undeclared name", true, u"Missing", vendorSetup, 4, QRN_E_NO_VARIABLES},
      {"name under another vendor", true, u"Setup", vendorOther, 4, QRN_E_NO_VARIABLES},
      {"image without a variable store", false, u"Setup", vendorSetup, 4, QRN_E_NO_VARIABLES},
      {"negative size", true, u"Setup", vendorSetup, -1, E_INVALIDARG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    FlexUnderTest flex = flexOver(c.variableStore ? fixture::flashReleaseWithLogo()
                                                  : fixture::flashReleaseWithoutVariableStore());
    CComBSTR name(c.name);
    EXPECT_EQ(flex->SetVariable(name, data.data(), mask.data(), c.size, c.vendor), c.expected);
  }
  FlexUnderTest flex = flexOver(fixture::flashReleaseWithLogo());
  CComBSTR name(u"Setup");
  EXPECT_EQ(flex->SetVariable(name, nullptr, mask.data(), 4, vendorSetup), E_POINTER);
}

}  // namespace
}  // namespace modules_test
