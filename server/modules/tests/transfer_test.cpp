// Carrying module choices to the next release of the same board: selections
// by short description, the logo with its badge, modules without a
// counterpart, selections that keep failing, and the logo query.

#include <gmock/gmock.h>

#include "platform/ComBSTR.h"
#include "platform/SafeArray.h"
#include "server/typelib/ServerErrors.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/LogoPictures.h"
#include "testing/modules/ModulesFixture.h"

namespace modules_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Moves the choices made on one loaded image to another with TransferSettings and reads the
// outcome from several sides: selected names, old modules left without a match, review flags, the
// overall flag and the logo's state. SetUp prepares old_ as the source, with changed selections, a
// picture and a placed badge; each test loads its own targets, since a transfer changes them. The
// free functions turn the COM answers into plain values and check each HRESULT on the way, so the
// tests can compare whole lists.
std::vector<std::u16string> missingNames(IFlex* flex) {
  SAFEARRAY* names = nullptr;
  EXPECT_EQ(flex->RetrieveMissingFlexModules(&names), S_OK);
  std::vector<std::u16string> out;
  // A null array is taken as no names.
  if (!names) return out;
  LONG lower = -1, upper = -1;
  EXPECT_EQ(SafeArrayGetLBound(names, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(names, 1, &upper), S_OK);
  EXPECT_EQ(lower, 0);
  // Both bounds are inclusive, so an array without elements, whose upper bound is -1, skips the
  // loop.
  for (LONG i = lower; i <= upper; ++i) {
    BSTR name = nullptr;
    // SafeArrayGetElement hands out a copy of the string, which is freed here; SafeArrayDestroy
    // later frees the array's own strings.
    EXPECT_EQ(SafeArrayGetElement(names, &i, &name), S_OK);
    out.emplace_back(name ? name : u"", SysStringLen(name));
    SysFreeString(name);
  }
  SafeArrayDestroy(names);
  return out;
}

// The initial 1 is not VARIANT_TRUE, so a call that wrote nothing would read as no review needed.
// The module is looked up by name in the same object that is asked.
bool needsReview(IFlex* flex, std::u16string_view module) {
  VARIANT_BOOL review = 1;
  EXPECT_EQ(flex->ModuleNeedsReview(moduleNamed(flex, module), &review), S_OK);
  return review == VARIANT_TRUE;
}

// Returns the raw value instead of a bool, so that tests compare with exactly VARIANT_TRUE or
// VARIANT_FALSE; the initial 1 matches neither.
VARIANT_BOOL allTransferred(IFlex* flex) {
  VARIANT_BOOL all = 1;
  EXPECT_EQ(flex->get_AllTransferred(&all), S_OK);
  return all;
}

class TransferTest : public RegisteredComponents {
 protected:
  void SetUp() override {
    RegisteredComponents::SetUp();
    old_ = flexOver(fixture::flashReleaseWithLogo());
    // These choices differ from the second release's defaults, where English is selected and
    // Deutsch is not, so a carried selection can be told from a default one. Network Stack is not
    // set here but shows up among the carried names, because Network Boot needs it.
    ASSERT_EQ(moduleNamed(old_.flex, u"Deutsch")->put_InUpdate(VARIANT_TRUE), S_OK);
    ASSERT_EQ(moduleNamed(old_.flex, u"English")->put_InUpdate(VARIANT_FALSE), S_OK);
    ASSERT_EQ(moduleNamed(old_.flex, u"Francais")->put_InUpdate(VARIANT_TRUE), S_OK);
    ASSERT_EQ(moduleNamed(old_.flex, u"Network Boot")->put_InUpdate(VARIANT_TRUE), S_OK);
    CComPtr<IFlexLogoModule> logo = logoOf(old_.flex);
    fixture::TempFile pictureFile(picture_, "logo.bmp");
    CComBSTR path(pictureFile.wide().c_str());
    ASSERT_EQ(logo->SetImage(path, 48, 32), S_OK);
    // The maxima have to come first: they start at 0, and a position above its maximum is refused,
    // so 30 and 20 could not be stored before 100 and 50.
    ASSERT_EQ(logo->put_BadgeLocXMax(100), S_OK);
    ASSERT_EQ(logo->put_BadgeLocYMax(50), S_OK);
    ASSERT_EQ(logo->put_BadgeLocX(30), S_OK);
    ASSERT_EQ(logo->put_BadgeLocY(20), S_OK);
    ASSERT_EQ(logo->put_DisplayBadge(VARIANT_TRUE), S_OK);
  }

  // The new logo's picture (empty without one) and badge x, y, shown.
  static std::pair<std::vector<std::uint8_t>, std::array<LONG, 3>> logoState(IFlex* flex) {
    CComPtr<IFlexLogoModule> logo = logoOf(flex);
    CComPtr<IStream> stream;
    const HRESULT hr = logo->GetImage(&stream);
    // S_FALSE is the normal answer of a logo module without a picture and becomes an empty vector
    // below.
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE);
    LONG x = -1, y = -1;
    VARIANT_BOOL shown = 1;
    EXPECT_EQ(logo->get_BadgeLocX(&x), S_OK);
    EXPECT_EQ(logo->get_BadgeLocY(&y), S_OK);
    EXPECT_EQ(logo->get_DisplayBadge(&shown), S_OK);
    // The flag is widened to LONG beside the coordinates, so a shown badge reads as -1.
    return {stream ? bytesOfStream(stream) : std::vector<std::uint8_t>{}, {x, y, shown}};
  }

  // Built with the fixture object, before SetUp writes it to a file, and kept as the bytes to
  // expect in the target.
  const std::vector<std::uint8_t> picture_ = fixture::logoBmp(48, 32);
  FlexUnderTest old_;
};

TEST_F(TransferTest, FlagsChooseWhetherSelectionsAndTheLogoAreCarried) {
  const std::vector<std::u16string> carried = {u"Boot Logo",    u"Board Badge",   u"Deutsch",
                                               u"Network Boot", u"Network Stack", u"Platform Security"};
  // What the new release selects by itself, and so what remains when the selections are not
  // carried.
  const std::vector<std::u16string> defaults = {u"Boot Logo", u"Board Badge", u"English",
                                                u"Platform Security"};
  const struct {
    const char* title;
    HRESULT flags;
    bool modulesCarried, logoCarried;
  } cases[] = {
      {"0x11 carries both", QRN_UPDATE_CARRY_LOGO | QRN_UPDATE_CARRY_MODULES, true, true},
      {"0 counts as 0x11", 0, true, true},
      {"0x10 carries the selections only", QRN_UPDATE_CARRY_MODULES, true, false},
      {"0x01 carries the logo only", QRN_UPDATE_CARRY_LOGO, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // A new target for each row, because a transfer changes its target; old_ serves as the source
    // throughout.
    FlexUnderTest next = flexOver(fixture::flashSecondRelease());
    EXPECT_EQ(next->TransferSettings(old_.flex, c.flags), S_OK);
    EXPECT_EQ(allTransferred(next.flex), VARIANT_TRUE);
    EXPECT_THAT(selectedNames(next.flex), ElementsAreArray(c.modulesCarried ? carried : defaults));
    const auto [picture, badge] = logoState(next.flex);
    EXPECT_EQ(picture, c.logoCarried ? picture_ : std::vector<std::uint8_t>{});
    EXPECT_EQ(badge, (c.logoCarried ? std::array<LONG, 3>{30, 20, -1} : std::array<LONG, 3>{0, 0, 0}));
    if (c.modulesCarried) {
      // Francais is selected in the old release and has no match in the new one, so it is reported
      // even when the selections are carried.
      EXPECT_THAT(missingNames(next.flex), ElementsAre(u"Francais"));
    } else {
      // Without the module flag the list also names modules that the new release does have, such
      // as Deutsch and English.
      EXPECT_THAT(missingNames(next.flex),
                  ElementsAre(u"Deutsch", u"English", u"Francais", u"Diagnostics Suite", u"Network Boot",
                              u"Network Stack"));
    }
    EXPECT_FALSE(needsReview(next.flex, u"Boot Logo"));
    EXPECT_TRUE(needsReview(next.flex, u"Board Badge")) << "badges are never carried";
    // Review flags look from the new side: Remote Management has no match among the old modules.
    // missingNames looks from the old side, which is why Francais appears there.
    EXPECT_TRUE(needsReview(next.flex, u"Remote Management")) << "no counterpart";
    // Deutsch exists in both releases, so its flag depends on the row alone: carried means
    // settled, not carried means review.
    EXPECT_EQ(needsReview(next.flex, u"Deutsch"), !c.modulesCarried);
  }
}

TEST_F(TransferTest, ReviewFlagsClearAndNeedAnArgument) {
  FlexUnderTest next = flexOver(fixture::flashSecondRelease());
  VARIANT_BOOL any = 1;
  EXPECT_EQ(next->get_NeedsReview(&any), S_OK);
  EXPECT_EQ(any, VARIANT_FALSE) << "no transfer ran";
  EXPECT_THAT(missingNames(next.flex), IsEmpty());
  ASSERT_EQ(next->TransferSettings(old_.flex, 0), S_OK);
  EXPECT_EQ(next->get_NeedsReview(&any), S_OK);
  EXPECT_EQ(any, VARIANT_TRUE);
  // Clearing acts on the overall answer and on the single modules alike; Remote Management, which
  // a transfer flags for want of a counterpart, is checked below.
  EXPECT_EQ(next->ClearAllReviewFlags(), S_OK);
  EXPECT_EQ(next->get_NeedsReview(&any), S_OK);
  EXPECT_EQ(any, VARIANT_FALSE);
  EXPECT_FALSE(needsReview(next.flex, u"Remote Management"));
  VARIANT_BOOL review = 0;
  // A null module is an invalid argument, while a null out pointer gives E_POINTER.
  EXPECT_EQ(next->ModuleNeedsReview(nullptr, &review), E_INVALIDARG);
  EXPECT_EQ(next->RetrieveMissingFlexModules(nullptr), E_POINTER);
}

TEST_F(TransferTest, ASelectionThatKeepsFailingIsRetriedThenReported) {
  // In this release the stack that Network Boot needs is locked out.
  fixture::FlashImageSpec spec = fixture::flashReleaseWithLogoSpec();
  // The lock is set in the specification, before the image is built, and the module is found by
  // handle.
  for (fixture::FlashModuleSpec& module : spec.modules) {
    if (module.handle == fixture::kFlashNetworkStack) module.locked = true;
  }
  FlexUnderTest next = flexOver(fixture::buildFlashImage(spec));
  // The transfer itself still succeeds. That a selection did not take shows in AllTransferred and
  // in the module's review flag, so S_OK alone does not mean that the choices arrived.
  EXPECT_EQ(next->TransferSettings(old_.flex, QRN_UPDATE_CARRY_MODULES), S_OK);
  EXPECT_EQ(allTransferred(next.flex), VARIANT_FALSE);
  EXPECT_TRUE(needsReview(next.flex, u"Network Boot"));
  EXPECT_FALSE(needsReview(next.flex, u"Deutsch"));
  EXPECT_FALSE(inUpdate(moduleNamed(next.flex, u"Network Boot")));
  EXPECT_THAT(missingNames(next.flex), IsEmpty()) << "every old module has its counterpart";

  // The same old object is used again with a target that can take its selections, so the failure
  // above must not have marked the source.
  FlexUnderTest again = flexOver(fixture::flashSecondRelease());
  EXPECT_EQ(again->TransferSettings(old_.flex, 0), S_OK);
  EXPECT_EQ(allTransferred(again.flex), VARIANT_TRUE) << "a later transfer starts afresh";
}

TEST_F(TransferTest, ALogoThatCannotBeCarriedClearsAllTransferredOnly) {
  fixture::FlashImageSpec spec = fixture::flashReleaseWithLogoSpec();
  for (fixture::FlashModuleSpec& module : spec.modules) {
    // The 48x32 picture in 24 bits needs 48 * 3 * 32 = 4608 bytes for its pixels alone, so it
    // cannot fit into 1024.
    if (module.handle == fixture::kFlashLogo) module.userMax = 1024;
  }
  FlexUnderTest next = flexOver(fixture::buildFlashImage(spec));
  EXPECT_EQ(next->TransferSettings(old_.flex, 0), S_OK);
  EXPECT_EQ(allTransferred(next.flex), VARIANT_FALSE);
  EXPECT_TRUE(inUpdate(moduleNamed(next.flex, u"Deutsch"))) << "the selections still came over";
  // The logo's failure is not reported as a review flag; AllTransferred is the one sign of it
  // here.
  EXPECT_FALSE(needsReview(next.flex, u"Boot Logo"));
}

TEST_F(TransferTest, EdgesOfTheTransfer) {
  FlexUnderTest next = flexOver(fixture::flashSecondRelease());
  EXPECT_EQ(next->TransferSettings(nullptr, 0), E_POINTER);
  FlexUnderTest plain = flexOver(fixture::flashPlainImage());
  // S_FALSE is a success code, so a caller that tests only for failure would not notice that
  // nothing was carried.
  EXPECT_EQ(plain->TransferSettings(old_.flex, 0), S_FALSE) << "nothing to carry into";

  FlexUnderTest withoutEngine = newFlex();
  EXPECT_EQ(next->TransferSettings(withoutEngine.flex, 0), S_OK)
      << "an old object without engine has no records";
  EXPECT_THAT(missingNames(next.flex), IsEmpty());
  // With no old records to apply, the new release keeps its default selections, but they are
  // flagged: English has nothing on the old side to be matched with.
  EXPECT_THAT(selectedNames(next.flex),
              ElementsAre(u"Boot Logo", u"Board Badge", u"English", u"Platform Security"));
  EXPECT_TRUE(needsReview(next.flex, u"English"));
}

// The receiver is the new side and the argument the old one. A side without a module image or
// without an engine counts as having no logo module and is not an error, so the answer is one of
// four success codes.
TEST_F(TransferTest, LogoQueryAnswersWhichSideHasALogoModule) {
  FlexUnderTest withLogo = flexOver(fixture::flashSecondRelease());
  FlexUnderTest withoutLogo = flexOver(fixture::flashReleaseWithoutLogo());
  FlexUnderTest plain = flexOver(fixture::flashPlainImage());
  FlexUnderTest withoutEngine = newFlex();
  // The table borrows plain pointers from the objects declared above it, which have to outlive the
  // loop.
  const struct {
    const char* title;
    IFlex* self;
    IFlex* old;
    HRESULT answer;
  } cases[] = {
      {"both", withLogo.flex, old_.flex, QRN_S_LOGO_BOTH},
      {"only the old", withoutLogo.flex, old_.flex, QRN_S_LOGO_OLD_ONLY},
      {"only the new", withLogo.flex, withoutLogo.flex, QRN_S_LOGO_NEW_ONLY},
      {"neither", withoutLogo.flex, withoutLogo.flex, QRN_S_LOGO_NEITHER},
      {"old without a module image", withLogo.flex, plain.flex, QRN_S_LOGO_NEW_ONLY},
      {"old without an engine", withLogo.flex, withoutEngine.flex, QRN_S_LOGO_NEW_ONLY},
      {"new without a module image", plain.flex, old_.flex, QRN_S_LOGO_OLD_ONLY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    BSTR splash = nullptr;
    EXPECT_EQ(c.self->GetSplashUpdateInfo(c.old, &splash), c.answer);
    EXPECT_EQ(splash, nullptr) << "the logo module keeps no name";
  }
  BSTR splash = nullptr;
  // Both the old object and the out pointer are required; either one being null gives E_POINTER.
  EXPECT_EQ(withLogo->GetSplashUpdateInfo(nullptr, &splash), E_POINTER);
  EXPECT_EQ(withLogo->GetSplashUpdateInfo(old_.flex, nullptr), E_POINTER);
}

}  // namespace
}  // namespace modules_test
