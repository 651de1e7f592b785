// The boot-logo wrapper: badge maxima and position, the badge flag, and the
// picture taken from files and streams.

#include <gmock/gmock.h>

#include <filesystem>

#include "platform/ComBSTR.h"
#include "platform/Global.h"
#include "server/typelib/ServerErrors.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/LogoPictures.h"
#include "testing/modules/ModulesFixture.h"

namespace modules_test {
namespace {

// Drives the logo wrapper through its COM interfaces and checks each answer together with the
// state it leaves behind. SetUp loads a flash image with a logo module into flex_ and takes logo_
// from it, so the tests share no state. A test usually writes through one call and reads back
// through another: picture() fetches the bytes with GetImage, hasPicture() asks the general module
// interface. That is how a refused call is shown to have kept the earlier value.
class LogoModuleTest : public RegisteredComponents {
 protected:
  void SetUp() override {
    RegisteredComponents::SetUp();
    flex_ = flexOver(fixture::flashReleaseWithLogo());
    logo_ = logoOf(flex_.flex);
    ASSERT_TRUE(logo_);
  }

  // Call this only while a picture is stored: without one GetImage answers S_FALSE, which fails
  // the expectation, and the result is an empty vector.
  std::vector<std::uint8_t> picture() {
    CComPtr<IStream> stream;
    EXPECT_EQ(logo_->GetImage(&stream), S_OK);
    return stream ? bytesOfStream(stream) : std::vector<std::uint8_t>{};
  }

  // The flag belongs to IFlexModule, so the logo pointer is queried for that interface first.
  // Anything but exactly VARIANT_TRUE counts as no picture.
  bool hasPicture() {
    VARIANT_BOOL has = VARIANT_FALSE;
    EXPECT_EQ(CComQIPtr<IFlexModule>(logo_.p)->get_ContainsUserData(&has), S_OK);
    return has == VARIANT_TRUE;
  }

  FlexUnderTest flex_;
  CComPtr<IFlexLogoModule> logo_;
};

// One axis as a set of member pointers, so that a single loop runs the same sequence on X and on
// Y. The name is there for the failure trace.
struct BadgeAxis {
  const char* name;
  HRESULT (IFlexLogoModule::*put)(LONG);
  HRESULT (IFlexLogoModule::*get)(LONG*);
  HRESULT (IFlexLogoModule::*putMax)(LONG);
  HRESULT (IFlexLogoModule::*getMax)(LONG*);
};

TEST_F(LogoModuleTest, BadgePositionStaysWithinMaximaThatStartAtZero) {
  const BadgeAxis axes[] = {
      {"X", &IFlexLogoModule::put_BadgeLocX, &IFlexLogoModule::get_BadgeLocX,
       &IFlexLogoModule::put_BadgeLocXMax, &IFlexLogoModule::get_BadgeLocXMax},
      {"Y", &IFlexLogoModule::put_BadgeLocY, &IFlexLogoModule::get_BadgeLocY,
       &IFlexLogoModule::put_BadgeLocYMax, &IFlexLogoModule::get_BadgeLocYMax},
  };
  IFlexLogoModule* logo = logo_;
  for (const BadgeAxis& axis : axes) {
    SCOPED_TRACE(axis.name);
    LONG value = -1;
    EXPECT_EQ((logo->*axis.getMax)(&value), S_OK);
    EXPECT_EQ(value, 0);
    // With the maximum still at 0, the one position accepted is 0: 1 lies above the range and -1
    // below it.
    EXPECT_EQ((logo->*axis.put)(1), E_UNEXPECTED) << "above a maximum of 0";
    EXPECT_EQ((logo->*axis.put)(0), S_OK);
    EXPECT_EQ((logo->*axis.put)(-1), E_UNEXPECTED);
    // A maximum has to be positive, although it starts at 0. Once 40 is stored, 0 is refused as
    // well, so the starting state cannot be restored through this call.
    EXPECT_EQ((logo->*axis.putMax)(0), E_FAIL);
    EXPECT_EQ((logo->*axis.putMax)(-5), E_FAIL);
    EXPECT_EQ((logo->*axis.putMax)(40), S_OK);
    EXPECT_EQ((logo->*axis.putMax)(0), E_FAIL);
    EXPECT_EQ((logo->*axis.getMax)(&value), S_OK);
    EXPECT_EQ(value, 40) << "a refused maximum keeps the old one";
    // The maximum itself is a valid position: 40 of 40 is taken, 41 is refused, and the read-back
    // shows that the refusal left 40 in place.
    EXPECT_EQ((logo->*axis.put)(40), S_OK);
    EXPECT_EQ((logo->*axis.put)(41), E_UNEXPECTED);
    EXPECT_EQ((logo->*axis.get)(&value), S_OK);
    EXPECT_EQ(value, 40);
    EXPECT_EQ((logo->*axis.get)(nullptr), E_POINTER);
  }
}

// The rows run in order on one object, and shown is the state after each call. The first row
// therefore pins the initial 0, and the third that a refused 2 keeps the VARIANT_TRUE stored by
// the second.
TEST_F(LogoModuleTest, DisplayBadgeTakesOnlyMinusOneAndZero) {
  const struct {
    VARIANT_BOOL put;
    HRESULT answer;
    VARIANT_BOOL shown;
  } cases[] = {{1, E_INVALIDARG, 0},
               {VARIANT_TRUE, S_OK, VARIANT_TRUE},
               {2, E_INVALIDARG, VARIANT_TRUE},
               {VARIANT_FALSE, S_OK, VARIANT_FALSE}};
  for (const auto& c : cases) {
    EXPECT_EQ(logo_->put_DisplayBadge(c.put), c.answer) << c.put;
    // Starts at 1, which is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that
    // wrote nothing would fail the comparison.
    VARIANT_BOOL shown = 1;
    EXPECT_EQ(logo_->get_DisplayBadge(&shown), S_OK);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(LogoModuleTest, InUpdateStoresAnyNonZeroValueAsSelected) {
  CComQIPtr<IFlexModule> module(logo_.p);
  // Deselected first, so that the selected state seen afterwards can come only from the 5.
  // put_DisplayBadge would refuse such a value.
  ASSERT_EQ(module->put_InUpdate(VARIANT_FALSE), S_OK);
  EXPECT_FALSE(inUpdate(module));
  EXPECT_EQ(module->put_InUpdate(5), S_OK);
  EXPECT_TRUE(inUpdate(module));
  MODULE_TYPE type{};
  EXPECT_EQ(module->get_Type(&type), S_OK);
  EXPECT_EQ(type, QRN_MOD_TYPE_LOGO);
  CComQIPtr<ISupportErrorInfo> errors(logo_.p);
  ASSERT_TRUE(errors);
  // The object implements both interfaces but reports rich error information just for the logo
  // one.
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IFlexLogoModule), S_OK);
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IFlexModule), S_FALSE);
}

TEST_F(LogoModuleTest, ImageNameIsNeverStored) {
  // A marker that is compared and never dereferenced. Since S_OK comes back without a write,
  // callers have to initialise their BSTR before the call, or they would go on to use or free a
  // random pointer.
  BSTR name = reinterpret_cast<BSTR>(0x1234);
  EXPECT_EQ(logo_->get_ImageName(&name), S_OK);
  EXPECT_EQ(name, reinterpret_cast<BSTR>(0x1234)) << "left unchanged";
  EXPECT_EQ(logo_->get_ImageName(nullptr), E_POINTER);
}

TEST_F(LogoModuleTest, SetImageTakesAcceptedPicturesAndKeepsTheOldOneOtherwise) {
  const std::vector<std::uint8_t> old = fixture::logoBmp(16, 8);
  std::vector<std::uint8_t> twoPlanes = fixture::logoBmp(64, 48);
  // With a 14-byte file header and a 40-byte info header, byte 26 (14 + 12) is the low byte of the
  // plane count, which must be 1 in a BMP.
  twoPlanes.at(26) = 2;
  // Content is judged before size: a run of 'x' one byte over the limit is a bad image, not one
  // that is too large. Real pictures fail as too large either by width, as 1025x4 does, or by
  // their bytes. A file that yields no bytes, empty or missing, gives E_UNEXPECTED.
  const struct {
    const char* title;
    std::vector<std::uint8_t> bytes;
    bool write;
    HRESULT answer;
  } cases[] = {
      {"BMP", fixture::logoBmp(64, 48), true, S_OK},
      {"BMP with a core header", fixture::logoBmp(20, 10, 12), true, S_OK},
      {"JPEG", fixture::logoJpegHeaders(100, 80), true, S_OK},
      {"progressive JPEG", fixture::logoJpegHeaders(1024, 768, 0xC2), true, S_OK},
      {"wider than 1024", fixture::logoBmp(1025, 4), true, QRN_E_LOGO_IMAGE_TOO_LARGE},
      {"larger than the module takes", fixture::logoBmp(300, 300), true, QRN_E_LOGO_IMAGE_TOO_LARGE},
      {"640x480 in 24 bits", fixture::logoBmp(640, 480), true, QRN_E_LOGO_IMAGE_TOO_LARGE},
      {"no picture", {'h', 'e', 'l', 'l', 'o'}, true, QRN_E_BAD_LOGO_IMAGE},
      {"no picture, larger than the module takes", std::vector<std::uint8_t>(fixture::kFlashLogoMax + 1, 'x'),
       true, QRN_E_BAD_LOGO_IMAGE},
      {"two planes", twoPlanes, true, QRN_E_BAD_LOGO_IMAGE},
      {"empty file", {}, true, E_UNEXPECTED},
      {"missing file", {}, false, E_UNEXPECTED},
  };
  // Guards the 300x300 row: its sides are below 1024, so it tests the byte limit only as long as
  // the file is larger than kFlashLogoMax.
  ASSERT_GT(fixture::logoBmp(300, 300).size(), fixture::kFlashLogoMax);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Puts the 16x8 picture back before each row, so that a refusal has something to keep and no
    // row depends on the outcome of the one before.
    CComPtr<IStream> start;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &start), S_OK);
    ASSERT_EQ(start->Write(old.data(), static_cast<ULONG>(old.size()), nullptr), S_OK);
    ASSERT_EQ(logo_->SetImageStream(start), S_OK);

    fixture::TempFile file(c.bytes, "logo.bmp");
    // Creating and then deleting the file gives a well-formed path that names nothing.
    if (!c.write) std::filesystem::remove(file.path());
    CComBSTR path(file.wide().c_str());
    // The size arguments stay at 640x480 whatever the picture measures; the 1024x768 JPEG is
    // accepted with them all the same.
    EXPECT_EQ(logo_->SetImage(path, 640, 480), c.answer);
    EXPECT_TRUE(hasPicture());
    EXPECT_EQ(picture(), c.answer == S_OK ? c.bytes : old);
  }
}

TEST_F(LogoModuleTest, EmptyNameRemovesThePictureAndGetImageThenAnswersFalse) {
  CComBSTR none(u"");
  EXPECT_EQ(logo_->SetImage(none, 0, 0), S_OK) << "nothing to remove";
  EXPECT_FALSE(hasPicture());
  // Another marker pointer: S_FALSE must leave the caller's variable alone, so a caller has to
  // test for S_OK before using the stream.
  IStream* untouched = reinterpret_cast<IStream*>(0x10);
  EXPECT_EQ(logo_->GetImage(&untouched), S_FALSE);
  EXPECT_EQ(untouched, reinterpret_cast<IStream*>(0x10));

  const std::vector<std::uint8_t> jpeg = fixture::logoJpegHeaders(32, 32);
  fixture::TempFile file(jpeg, "logo.jpg");
  CComBSTR path(file.wide().c_str());
  ASSERT_EQ(logo_->SetImage(path, 32, 32), S_OK);
  CComPtr<IStream> stream;
  ASSERT_EQ(logo_->GetImage(&stream), S_OK);
  ULARGE_INTEGER position{};
  LARGE_INTEGER zero{};
  // Seeking by zero from the current position reads the position without moving it. Whoever reads
  // this stream has to rewind it first, or gets no bytes.
  EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_CUR, &position), S_OK);
  EXPECT_EQ(position.QuadPart, jpeg.size()) << "handed out at its end";
  EXPECT_EQ(bytesOfStream(stream), jpeg);

  EXPECT_EQ(logo_->SetImage(none, 0, 0), S_OK);
  EXPECT_FALSE(hasPicture());
  // The null check comes first: with no picture stored the answer is E_POINTER, not S_FALSE.
  EXPECT_EQ(logo_->GetImage(nullptr), E_POINTER);
}

TEST_F(LogoModuleTest, SetImageStreamRewindsAndRefusesWithEFail) {
  const std::vector<std::uint8_t> bmp = fixture::logoBmp(8, 8);
  CComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(stream->Write(bmp.data(), static_cast<ULONG>(bmp.size()), nullptr), S_OK);
  EXPECT_EQ(logo_->SetImageStream(stream), S_OK) << "a stream left at its end is rewound";
  EXPECT_EQ(picture(), bmp);

  CComPtr<IStream> refused;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &refused), S_OK);
  ASSERT_EQ(refused->Write("text", 4, nullptr), S_OK);
  // Unrecognised content gives the general E_FAIL here, where SetImage answers
  // QRN_E_BAD_LOGO_IMAGE for a file. The picture stored before survives in both cases.
  EXPECT_EQ(logo_->SetImageStream(refused), E_FAIL);
  EXPECT_EQ(picture(), bmp);
  EXPECT_EQ(logo_->SetImageStream(nullptr), E_POINTER);
}

}  // namespace
}  // namespace modules_test
