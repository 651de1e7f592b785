// The rules of a change: selection with requirements and locks, user data
// pictures, and variables.

#include "EngineClient.h"
#include "engine/FlashImage.h"
#include "platform/TextCodec.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/LogoPictures.h"

namespace engine_test {
namespace {

using namespace fixture;

// Which modules are selected, by short description, in image order.
std::vector<std::u16string> selection(IFlexEngine* engine) {
  // The names come out in the order modulesOf gives the modules, and the tests compare whole
  // lists, so a missing, extra or misplaced module fails them alike.
  std::vector<std::u16string> names;
  for (auto& m : modulesOf(engine))
    if (selected(m)) names.push_back(shortName(m));
  return names;
}

// Written in image order, because it is compared element by element with what selection returns.
// It must match the modules that flashReleaseWithLogo stores as selected.
const std::vector<std::u16string> kDefaults = {u"Boot Logo", u"Board Badge", u"English",
                                               u"Platform Security"};

// One Select call and the HRESULT it must return. Steps of a case run in order on the same engine,
// so each starts from the selection the one before it left.
struct SelectStep {
  GUID module;
  bool select;
  HRESULT result;
};

// `selected` is the complete selection after the last step, not just what the steps changed, so
// side effects on other modules show up too.
struct SelectionCase {
  const char* name;
  std::vector<SelectStep> steps;
  std::vector<std::u16string> selected;
};

// Serves both TEST_P and TEST_F. Only the TEST_P body may call GetParam, since a TEST_F run has no
// parameter set.
class Selection : public RegisteredEngine, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Selection, FollowsRequirementsAndLocks) {
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
  // A step that is expected to fail does not end the case: the selection is compared after all
  // steps, which also shows that a refused call changed nothing.
  for (const SelectStep& step : GetParam().steps)
    EXPECT_EQ(moduleOf(engine, step.module)->Select(step.select ? VARIANT_TRUE : VARIANT_FALSE), step.result);
  EXPECT_EQ(selection(engine), GetParam().selected);
}

// Network Boot requires Network Stack, and the two directions differ. Selecting Boot pulls Stack
// in, and deselecting Stack then drops Boot, which gives kDefaults again. Deselecting Boot instead
// leaves Stack selected, so the list keeps one module more than the defaults. A lock refuses a
// change of state, not the call as such: selecting the already selected Platform Security answers
// S_OK. The last argument turns each case name into a test name, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rules, Selection,
    ::testing::Values(
        SelectionCase{"NothingChangedKeepsTheDefaults", {}, kDefaults},
        SelectionCase{"SelectingAlsoSelectsWhatItRequires",
                      {{kFlashNetworkBoot, true, S_OK}},
                      {u"Boot Logo", u"Board Badge", u"English", u"Network Boot", u"Network Stack",
                       u"Platform Security"}},
        SelectionCase{"DeselectingAlsoDeselectsWhatRequiresIt",
                      {{kFlashNetworkBoot, true, S_OK}, {kFlashNetworkStack, false, S_OK}},
                      kDefaults},
        SelectionCase{"DeselectingTheRequiringModuleKeepsWhatItRequired",
                      {{kFlashNetworkBoot, true, S_OK}, {kFlashNetworkBoot, false, S_OK}},
                      {u"Boot Logo", u"Board Badge", u"English", u"Network Stack", u"Platform Security"}},
        SelectionCase{"ALockedModuleRefusesToBeDeselected", {{kFlashSecurity, false, E_FAIL}}, kDefaults},
        SelectionCase{"ALockedModuleTakesTheStateItHas", {{kFlashSecurity, true, S_OK}}, kDefaults},
        SelectionCase{"SelectingTwiceIsOneSelection",
                      {{kFlashGerman, true, S_OK}, {kFlashGerman, true, S_OK}},
                      {u"Boot Logo", u"Board Badge", u"English", u"Deutsch", u"Platform Security"}},
        SelectionCase{
            "DeselectingAnUnselectedModuleChangesNothing", {{kFlashFrench, false, S_OK}}, kDefaults}),
    [](const auto& info) { return std::string(info.param.name); });

// A locked, unselected module in the requirement chain stops the whole selection.
TEST_F(Selection, ALockedRequirementStopsTheSelectionWithNothingChanged) {
  // The spec is a copy that can be changed before the image is built; the indexes used on it
  // follow the order of modules in the image.
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  spec.modules[6].locked = true;  // Network Stack, unselected
  CComPtr<IFlexEngine> engine = engineWith(buildFlashImage(spec));
  // The call is made on Network Boot, which is not locked itself. The failure comes from Network
  // Stack, which it requires, and the comparison with kDefaults shows that Boot was not left
  // selected halfway.
  EXPECT_EQ(moduleOf(engine, kFlashNetworkBoot)->Select(VARIANT_TRUE), E_FAIL);
  EXPECT_EQ(selection(engine), kDefaults);
}

TEST_F(Selection, RequirementsInACircleEndAndSelectTogether) {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  // Boot already requires Stack, so this closes a circle of two and adds a circle of one. A walk
  // along the requirements that did not notice modules it had already visited would never return.
  spec.modules[6].required = {kFlashNetworkBoot, kFlashNetworkStack};  // back to Network Boot, and itself
  CComPtr<IFlexEngine> engine = engineWith(buildFlashImage(spec));
  ASSERT_EQ(moduleOf(engine, kFlashNetworkStack)->Select(VARIANT_TRUE), S_OK);
  EXPECT_TRUE(selected(moduleOf(engine, kFlashNetworkBoot)));
  // Deselecting follows the circle the other way: Stack now requires Boot, so it has to go
  // together with Boot.
  ASSERT_EQ(moduleOf(engine, kFlashNetworkBoot)->Select(VARIANT_FALSE), S_OK);
  EXPECT_FALSE(selected(moduleOf(engine, kFlashNetworkStack)));
}

TEST_F(Selection, RestoreDefaultsSelectsTheDefaultsAndWhatTheyRequire) {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  // The stored selection and the default flag are set apart on purpose, so that Network Boot can
  // only appear through RestoreDefaults and not because the image had it selected.
  spec.modules[5].defaultSelected = true;  // Network Boot, stored unselected
  spec.modules[5].selected = false;
  CComPtr<IFlexEngine> engine = engineWith(buildFlashImage(spec));
  // Moves the selection away from the defaults in both directions: Diagnostics is an extra that
  // must go, English a default that must come back. Network Stack is in the expected list only
  // because Network Boot requires it.
  ASSERT_EQ(moduleOf(engine, kFlashDiagnostics)->Select(VARIANT_TRUE), S_OK);
  ASSERT_EQ(moduleOf(engine, kFlashEnglish)->Select(VARIANT_FALSE), S_OK);
  ASSERT_EQ(engine->RestoreDefaults(), S_OK);
  EXPECT_EQ(selection(engine),
            (std::vector<std::u16string>{u"Boot Logo", u"Board Badge", u"English", u"Network Boot",
                                         u"Network Stack", u"Platform Security"}));
}

// `result` is what SetUserData must answer for `bytes`; it also decides which picture the module
// must hold afterwards.
struct PictureCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  HRESULT result;
};

class UserData : public RegisteredEngine {};

TEST_F(UserData, TakesOnlyPicturesThatFitTheLogo) {
  // The picture the logo holds before each case. It differs from all the case pictures, so reading
  // it back proves that a refused one was not stored.
  const auto small = logoBmp(64, 48);
  // Two limits apply: 1024 by 768 pixels, and the module's maximum in bytes. 320 by 300 passes the
  // first but takes 320 * 3 * 300 + 54 = 288054 bytes, while 320 by 200 takes 192054 and fits
  // both. Text longer than the maximum still answers E_INVALIDARG, so being no picture takes
  // precedence over being too large.
  const PictureCase cases[] = {
      {"Bmp", logoBmp(320, 200), S_OK},
      {"BmpCoreHeader", logoBmp(16, 16, 12), S_OK},
      {"JpegLargestSize", logoJpegHeaders(1024, 768), S_OK},
      {"JpegTooLarge", logoJpegHeaders(1024, 769), FLEX_E_PICTURE_TOO_LARGE},
      {"BmpAboveTheModulesMaximum", logoBmp(320, 300), FLEX_E_PICTURE_TOO_LARGE},  // 288 054 bytes > 256 KiB
      {"Text", {'l', 'o', 'g', 'o'}, E_INVALIDARG},
      {"TextAboveTheModulesMaximum", std::vector<std::uint8_t>(kFlashLogoMax + 1, 'x'), E_INVALIDARG},
      {"Empty", {}, E_INVALIDARG},
  };
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
  CComPtr<IFlexEngineModule> logo = moduleOf(engine, kFlashLogo);
  ASSERT_EQ(logo->SetUserData(streamOf(small)), S_OK);
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the known picture back, so that a case does not depend on whether the one before it was
    // accepted.
    ASSERT_EQ(logo->SetUserData(streamOf(small)), S_OK);
    EXPECT_EQ(logo->SetUserData(streamOf(c.bytes)), c.result);
    // A refused picture leaves the one the module had.
    CComPtr<IStream> out = streamOf({});
    // S_OK here also says that the module still has user data, since a module with none answers
    // S_FALSE.
    ASSERT_EQ(logo->WriteUserData(out), S_OK);
    EXPECT_EQ(bytesOf(out), c.result == S_OK ? c.bytes : small);
  }
}

TEST_F(UserData, IsRefusedByAModuleThatTakesNone) {
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
  CComPtr<IFlexEngineModule> badge = moduleOf(engine, kFlashBadge);
  // The picture itself is small and valid, so the refusal can only come from the module.
  EXPECT_EQ(badge->SetUserData(streamOf(logoBmp(8, 8))), E_INVALIDARG);
  // Starts as the opposite of the expected answer, so a getter that returned S_OK without writing
  // its result would fail the test.
  VARIANT_BOOL has = VARIANT_TRUE;
  EXPECT_EQ(badge->GetHasUserData(&has), S_OK);
  EXPECT_EQ(has, VARIANT_FALSE);
}

TEST_F(UserData, CountsAgainstTheSpaceWhileItsModuleIsSelected) {
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
  CComPtr<IFlexEngineModule> logo = moduleOf(engine, kFlashLogo);
  // Taken with the logo selected and without user data, which is the state the test returns to at
  // its end.
  const LONG before = sizeRemaining(engine);
  const auto picture = logoBmp(100, 100);
  ASSERT_EQ(logo->SetUserData(streamOf(picture)), S_OK);
  // The picture costs exactly its own length: 100 * 3 * 100 + 54 = 30054 bytes less remain.
  EXPECT_EQ(sizeRemaining(engine), before - static_cast<LONG>(picture.size()));
  ASSERT_EQ(logo->Select(VARIANT_FALSE), S_OK);
  // Deselecting gives back the picture's 30054 bytes and also the 16384 the module itself takes,
  // so the space ends above `before` and not merely at it.
  EXPECT_EQ(sizeRemaining(engine), before + (16 << 10));
  // The module is selected again first, so that the next size shows the effect of RemoveUserData
  // alone.
  ASSERT_EQ(logo->Select(VARIANT_TRUE), S_OK);
  ASSERT_EQ(logo->RemoveUserData(), S_OK);
  EXPECT_EQ(sizeRemaining(engine), before);
  CComPtr<IStream> out = streamOf({});
  // S_FALSE is a success code, so a caller that tests with SUCCEEDED cannot tell "no user data"
  // from "written"; it has to compare with S_OK.
  EXPECT_EQ(logo->WriteUserData(out), S_FALSE);
  EXPECT_TRUE(bytesOf(out).empty());
}

TEST_F(UserData, BadgePositionsAreNeverNegative) {
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
  // The badge methods are on a separate interface, which is queried from the logo's module object.
  CComQIPtr<IFlexEngineLogo> logo(moduleOf(engine, kFlashLogo));
  ASSERT_EQ(logo->SetBadgeX(5), S_OK);
  // The refused value must leave the 5 set before it, which the getter confirms below.
  EXPECT_EQ(logo->SetBadgeX(-1), E_INVALIDARG);
  EXPECT_EQ(logo->SetBadgeY(-7), E_INVALIDARG);
  LONG x = 0;
  ASSERT_EQ(logo->GetBadgeX(&x), S_OK);
  EXPECT_EQ(x, 5);
  // 2 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE. Any nonzero value counts as shown
  // and is read back as VARIANT_TRUE.
  ASSERT_EQ(logo->ShowBadge(2), S_OK);
  VARIANT_BOOL shown = 0;
  ASSERT_EQ(logo->GetBadgeShown(&shown), S_OK);
  EXPECT_EQ(shown, VARIANT_TRUE);
}

// `size` is used for the data and for the mask alike; the bytes themselves play no part in the
// result.
struct VariableCase {
  const char* name;
  GUID vendor;
  const char16_t* variable;
  std::size_t size;
  HRESULT result;
};

class Variables : public RegisteredEngine {};

HRESULT setVariable(IFlexEngine* engine, const GUID& vendor, const char16_t* name,
                    const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& mask) {
  // The BSTR belongs to this function. The result is kept in a local so that the string is freed
  // on failure as well as on success.
  BSTR text = SysAllocString(name);
  const HRESULT hr = engine->SetVariable(vendor, text, static_cast<ULONG>(data.size()),
                                         static_cast<ULONG>(mask.size()), data.data(), mask.data());
  SysFreeString(text);
  return hr;
}

TEST_F(Variables, AreSetOnlyWhenDeclaredAndWithinTheirSize) {
  // A variable is found by vendor and exact name together: `Setup` under the other vendor and
  // `setup` in lower case are both undeclared and answer E_FAIL. Length is a separate rule with
  // its own code, tried on both sides of the limit: kFlashSetupSize bytes pass and one more gives
  // FLEX_E_VARIABLE_TOO_LONG.
  const VariableCase cases[] = {
      {"Setup", kSetupVendor, u"Setup", kFlashSetupSize, S_OK},
      {"OemDefault", kSetupVendor, u"OemDefault", 16, S_OK},
      {"SmbiosSystemManufacturer", kSmbiosVendor, u"1.4SMBIOS01", 32, S_OK},
      {"SmbiosAssetTag", kSmbiosVendor, u"3.8SMBIOS02", 8, S_OK},
      {"SmbiosAssetTagUnderTheOtherKey", kSmbiosVendor, u"3.8SMBIOS01", 8, E_FAIL},
      // Room for a question of 70 characters and its zero, also in the strings of 23 characters at most.
      {"SmbiosLongestQuestion", kSmbiosVendor, u"1.6SMBIOS01", kSmbiosVariableRoom, S_OK},
      {"SmbiosTooLong", kSmbiosVendor, u"1.6SMBIOS01", kSmbiosVariableRoom + 1, FLEX_E_VARIABLE_TOO_LONG},
      {"SetupOfAnotherVendor", kSmbiosVendor, u"Setup", 4, E_FAIL},
      {"NameDiffersInCase", kSetupVendor, u"setup", 4, E_FAIL},
      {"SetupTooLong", kSetupVendor, u"Setup", kFlashSetupSize + 1, FLEX_E_VARIABLE_TOO_LONG},
      {"Undeclared", kSetupVendor, u"Other", 4, E_FAIL},
  };
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
  for (const VariableCase& c : cases) {
    // A full mask replaces all bits, and both buffers have the same length, so only name, vendor
    // and size can decide the outcome.
    const std::vector<std::uint8_t> data(c.size, 0x41), mask(c.size, 0xFF);
    EXPECT_EQ(setVariable(engine, c.vendor, c.variable, data, mask), c.result) << c.name;
  }
  const std::vector<std::uint8_t> four(4, 1);
  // A null name and a mask count of 3 against 4 data bytes are malformed arguments, which answer
  // E_INVALIDARG, unlike a well-formed request for an undeclared variable.
  EXPECT_EQ(engine->SetVariable(kSetupVendor, nullptr, 4, 3, four.data(), four.data()), E_INVALIDARG);
}

TEST_F(Variables, AreRefusedByAnImageWithoutAVariableStore) {
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithoutVariableStore());
  // Name and lengths would be acceptable for the other release; without a store the answer is the
  // same E_FAIL as for an undeclared variable.
  EXPECT_EQ(setVariable(engine, kSetupVendor, u"Setup", {1, 2}, {0xFF, 0xFF}), E_FAIL);
}

TEST_F(Variables, AreWrittenAsOldBitsOutsideTheMaskAndNewBitsInside) {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  // Five stored bytes against a change of three: the last two have to survive, and the variable
  // must not shrink to the length of the change.
  spec.variables[0].contents = {0xF0, 0xF0, 0xAA, 0x55, 0x12};
  CComPtr<IFlexEngine> engine = engineWith(buildFlashImage(spec));
  const LONG before = sizeRemaining(engine);
  // Each byte becomes (old & ~mask) | (new & mask). 0xF0 with new 0x0F and mask 0x0F gives 0xFF;
  // mask 0x00 keeps 0xF0 although the new byte is 0xFF; mask 0xFF turns 0xAA into 0x00. Bytes 0x55
  // and 0x12 lie past the change and stay.
  ASSERT_EQ(setVariable(engine, kSetupVendor, u"Setup", {0x0F, 0xFF, 0x00}, {0x0F, 0x00, 0xFF}), S_OK);
  // A variable takes the space of its contents: the same after a shorter
  // change, more once it grows.
  EXPECT_EQ(sizeRemaining(engine), before);
  ASSERT_EQ(setVariable(engine, kSmbiosVendor, u"3.8SMBIOS02", {'T', 'a', 'g', 0}, {0xFF, 0xFF, 0xFF, 0xFF}),
            S_OK);
  // The asset tag grows by the four bytes just set, terminating zero included.
  EXPECT_EQ(sizeRemaining(engine), before - 4);
  // The result is checked in the written image, read back by a parser of its own, and not through
  // the engine that made the change.
  const auto image = FlashImage::read(writtenImage(engine));
  ASSERT_TRUE(image);
  const auto setup = image->contents(image->variables()[image->findVariable(kSetupVendor, u"Setup")]);
  EXPECT_EQ(std::vector<std::uint8_t>(setup.begin(), setup.end()),
            (std::vector<std::uint8_t>{0xFF, 0xF0, 0x00, 0x55, 0x12}));
  const auto tag = image->contents(image->variables()[image->findVariable(kSmbiosVendor, u"3.8SMBIOS02")]);
  EXPECT_EQ(std::vector<std::uint8_t>(tag.begin(), tag.end()), (std::vector<std::uint8_t>{'T', 'a', 'g', 0}));
  // Undo takes them out again.
  ASSERT_EQ(engine->UndoChanges(), S_OK);
  EXPECT_EQ(sizeRemaining(engine), before);
  const auto undone = FlashImage::read(writtenImage(engine));
  // Index 0 is Setup, the same entry whose contents the spec replaced above.
  const auto stored = undone->contents(undone->variables()[0]);
  EXPECT_EQ(std::vector<std::uint8_t>(stored.begin(), stored.end()), spec.variables[0].contents);
}

}  // namespace
}  // namespace engine_test
