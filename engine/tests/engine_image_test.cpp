// The image test, loading, listing, and writing the changed image.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "EngineClient.h"
#include "engine/FlashImage.h"
#include "engine/FlashImageRecords.h"
#include "platform/TextCodec.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/LogoPictures.h"
#include "testing/builders/RealisticRelease.h"

namespace engine_test {
namespace {

using fixture::FlashImageSpec;

std::vector<std::uint8_t> broken(void (*change)(FlashImageSpec&)) {
  FlashImageSpec spec = fixture::flashReleaseWithLogoSpec();
  change(spec);
  return fixture::buildFlashImage(spec);
}

std::vector<std::uint8_t> withoutLastByte(std::vector<std::uint8_t> bytes) {
  bytes.pop_back();
  return bytes;
}

// What the image test makes of the bytes: a module image (-1); bytes of
// another kind or a sound image without modules (0); or an image of ours
// that is damaged (0 and S_FALSE).
enum class Kind { ModuleImage, NoModules, Damaged };

struct ImageCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  Kind kind;
};

std::vector<std::uint8_t> plainWith(void (*change)(FlashImageSpec&)) {
  FlashImageSpec spec;
  spec.moduleImage = false;
  spec.variableStore = false;
  change(spec);
  return fixture::buildFlashImage(spec);
}

std::vector<ImageCase> imageCases() {
  std::vector<ImageCase> cases = {
      {"ReleaseWithLogo", fixture::flashReleaseWithLogo(), Kind::ModuleImage},
      {"SecondRelease", fixture::flashSecondRelease(), Kind::ModuleImage},
      {"WithoutLogo", fixture::flashReleaseWithoutLogo(), Kind::ModuleImage},
      {"WithoutVariableStore", fixture::flashReleaseWithoutVariableStore(), Kind::ModuleImage},
      {"PlainImage", fixture::flashPlainImage(), Kind::NoModules},
      {"Empty", {}, Kind::NoModules},
      {"OneByte", {0x51}, Kind::NoModules},
      {"OnlyTheMagic", {'Q', 'R', 'N', 'F', 'L', 'A', 'S', 'H'}, Kind::Damaged},
      {"PlainImageWithBadCrc", plainWith([](auto& s) { s.breaks.badCrc = true; }), Kind::Damaged},
      {"PlainImageWithAnUnknownFlag", plainWith([](auto& s) { s.breaks.flags = 0x4; }), Kind::Damaged},
      {"UnknownFlagBits", broken([](auto& s) { s.breaks.flags = 0x83; }), Kind::Damaged},
      {"BadCrc", broken([](auto& s) { s.breaks.badCrc = true; }), Kind::Damaged},
      {"BadMagic", broken([](auto& s) { s.breaks.badMagic = true; }), Kind::NoModules},
      {"NextVersion", broken([](auto& s) { s.breaks.version = 2; }), Kind::Damaged},
      {"TruncatedInHeader", broken([](auto& s) { s.breaks.truncateTo = 0x80; }), Kind::Damaged},
      {"TruncatedInTables", broken([](auto& s) { s.breaks.truncateTo = 0x20100; }), Kind::Damaged},
      {"TruncatedByOneByte", withoutLastByte(fixture::flashReleaseWithLogo()), Kind::Damaged},
      {"HugeModuleCount", broken([](auto& s) { s.breaks.moduleCount = 0xFFFFFFFF; }), Kind::Damaged},
      {"ModuleCountOneTooMany", broken([](auto& s) { s.breaks.moduleCount = 10; }), Kind::Damaged},
      {"HugeModuleTableOffset", broken([](auto& s) { s.breaks.moduleTable = 0xFFFFFFF0; }), Kind::Damaged},
      {"HugeVariableCount", broken([](auto& s) { s.breaks.variableCount = 0x7FFFFFFF; }), Kind::Damaged},
      {"HugeVariableTableOffset", broken([](auto& s) { s.breaks.variableTable = 0xFFFFFFFF; }),
       Kind::Damaged},
      {"TotalSizeLies", broken([](auto& s) { s.breaks.totalSize = 0xFFFFFFFF; }), Kind::Damaged},
      {"NoFixedFirmwareAndNoCapacity", broken([](auto& s) {
         s.fixedSize = 0;
         s.capacity = 0;
       }),
       Kind::ModuleImage},
      {"RequirementNamesNoModule",
       broken([](auto& s) { s.modules[5].required = {fixture::kFlashRemoteManagement}; }), Kind::Damaged},
      {"TwoModulesOneHandle", broken([](auto& s) { s.modules[2].handle = s.modules[3].handle; }),
       Kind::Damaged},
      {"UserDataAboveItsMaximum", broken([](auto& s) {
         s.modules[0].userMax = 4;
         s.modules[0].userData = fixture::logoBmp(2, 2);
       }),
       Kind::Damaged},
      {"VariablesWithoutStoreFlag", broken([](auto& s) { s.variableStore = false; }), Kind::Damaged},
      {"SelectedButLeftOut", broken([](auto& s) {
         s.modules[8].payloadLeftOut = true;
         s.modules[8].selected = true;
       }),
       Kind::Damaged},
  };
  // Random bytes behind a valid header frame are no image either.
  std::mt19937 random(7);
  std::vector<std::uint8_t> noise(4096);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  cases.push_back({"Noise", noise, Kind::NoModules});
  return cases;
}

class ImageTest : public RegisteredEngine {};

TEST_F(ImageTest, AnswersTrueOnlyForWellFormedModuleImagesAndSFalseForDamagedOnes) {
  CComPtr<IFlexEngine> engine = createEngine();
  for (const ImageCase& c : imageCases()) {
    VARIANT_BOOL answer = 1;
    EXPECT_EQ(engine->IsModuleImage(streamOf(c.bytes), &answer), c.kind == Kind::Damaged ? S_FALSE : S_OK)
        << c.name;
    EXPECT_EQ(answer, c.kind == Kind::ModuleImage ? VARIANT_TRUE : VARIANT_FALSE) << c.name;
  }
}

TEST_F(ImageTest, LoadsOnlyModuleImagesAndKeepsTheImageItHadOtherwise) {
  CComPtr<IFlexEngine> engine = engineWith(fixture::flashReleaseWithLogo());
  ASSERT_EQ(moduleOf(engine, fixture::kFlashGerman)->Select(VARIANT_TRUE), S_OK);
  const EngineView before = viewOf(engine);
  for (const ImageCase& c : imageCases()) {
    if (c.kind == Kind::ModuleImage) continue;
    EXPECT_EQ(engine->LoadImage(streamOf(c.bytes)), E_FAIL) << c.name;
    VARIANT_BOOL answer = VARIANT_TRUE;
    engine->IsModuleImage(streamOf(c.bytes), &answer);
    EXPECT_EQ(viewOf(engine), before) << c.name;
  }
}

// The image a test read serves only a load of the very same bytes.
TEST_F(ImageTest, ALoadAfterATestReadsItsOwnBytes) {
  CComPtr<IFlexEngine> engine = createEngine();
  const std::vector<std::uint8_t> tested = fixture::flashReleaseWithLogo();
  for (const ImageCase& c : imageCases()) {
    if (c.kind == Kind::ModuleImage) continue;
    VARIANT_BOOL answer = VARIANT_FALSE;
    ASSERT_EQ(engine->IsModuleImage(streamOf(tested), &answer), S_OK);
    ASSERT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(engine->LoadImage(streamOf(c.bytes)), E_FAIL) << c.name;
  }
  VARIANT_BOOL answer = VARIANT_FALSE;
  ASSERT_EQ(engine->IsModuleImage(streamOf(tested), &answer), S_OK);
  ASSERT_EQ(engine->LoadImage(streamOf(fixture::flashSecondRelease())), S_OK);
  EXPECT_EQ(viewOf(engine), viewOf(engineWith(fixture::flashSecondRelease())));
  ASSERT_EQ(engine->LoadImage(streamOf(tested)), S_OK);
  EXPECT_EQ(viewOf(engine), viewOf(engineWith(tested)));
}

TEST_F(ImageTest, PassesOnAFailingStream) {
  CComPtr<IFlexEngine> engine = engineWith(fixture::flashReleaseWithLogo());
  const EngineView before = viewOf(engine);
  CComPtr<TestStream> stream = TestStream::create(fixture::flashSecondRelease());
  stream->failReadsAfter = 1000;
  VARIANT_BOOL answer = 5;
  EXPECT_EQ(engine->IsModuleImage(stream, &answer), STG_E_READFAULT);
  stream->position = 0;
  EXPECT_EQ(engine->LoadImage(stream), STG_E_READFAULT);
  EXPECT_EQ(viewOf(engine), before);
}

TEST_F(ImageTest, ListsTheModulesInImageOrderWithTheirRecords) {
  CComPtr<IFlexEngine> engine = engineWith(fixture::flashReleaseWithLogo());
  const EngineView view = viewOf(engine);
  const FlashImageSpec spec = fixture::flashReleaseWithLogoSpec();
  ASSERT_EQ(view.modules.size(), spec.modules.size());
  for (std::size_t i = 0; i < spec.modules.size(); ++i) {
    const auto& want = spec.modules[i];
    const ModuleView& got = view.modules[i];
    SCOPED_TRACE(utf16ToUtf8(want.shortDescription));
    EXPECT_EQ(got.handle, want.handle);
    EXPECT_EQ(got.kind, static_cast<LONG>(want.kind));
    EXPECT_EQ(got.selected, want.defaultSelected ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(got.locked, want.locked ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(got.updateable, want.userUpdateable ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(got.hasUserData, VARIANT_FALSE);
    EXPECT_EQ(got.shortDescription, want.shortDescription);
    EXPECT_EQ(got.longDescription, want.longDescription);
    EXPECT_EQ(got.badge.has_value(), want.kind == 0);
  }
}

TEST_F(ImageTest, SizeRemainingIsCapacityLessFixedFirmwareAndSelectedModules) {
  CComPtr<IFlexEngine> engine = engineWith(fixture::flashReleaseWithLogo());
  // Logo 16, badge 4, English 32 and the locked security module 128 KiB are
  // selected; the variable store holds 256 + 256 + 64 + 8 bytes.
  const LONG expected =
      static_cast<LONG>(fixture::kFlashCapacity - fixture::kFlashFixedSize - (180u << 10) - 584);
  EXPECT_EQ(sizeRemaining(engine), expected);
  ASSERT_EQ(moduleOf(engine, fixture::kFlashDiagnostics)->Select(VARIANT_TRUE), S_OK);
  EXPECT_EQ(sizeRemaining(engine), expected - (900 << 10));
  EXPECT_LT(sizeRemaining(engine), 0);
}

TEST_F(ImageTest, WritesAnImageThatReadsBackWithEveryChange) {
  CComPtr<IFlexEngine> engine = engineWith(fixture::flashReleaseWithLogo());
  ASSERT_EQ(moduleOf(engine, fixture::kFlashNetworkBoot)->Select(VARIANT_TRUE), S_OK);
  ASSERT_EQ(moduleOf(engine, fixture::kFlashEnglish)->Select(VARIANT_FALSE), S_OK);
  CComPtr<IFlexEngineModule> logo = moduleOf(engine, fixture::kFlashLogo);
  ASSERT_EQ(logo->SetUserData(streamOf(fixture::logoBmp(64, 48))), S_OK);
  CComQIPtr<IFlexEngineLogo> badge(logo);
  ASSERT_EQ(badge->SetBadgeX(12), S_OK);
  ASSERT_EQ(badge->SetBadgeY(34), S_OK);
  ASSERT_EQ(badge->ShowBadge(VARIANT_TRUE), S_OK);
  const EngineView changed = viewOf(engine);

  const auto image = writtenImage(engine);
  CComPtr<IFlexEngine> reader = engineWith(image);
  EXPECT_EQ(viewOf(reader), changed) << describe(viewOf(reader)) << describe(changed);
  // The reader's own image is what it was given: nothing is left to undo.
  EXPECT_EQ(reader->UndoChanges(), S_OK);
  EXPECT_EQ(viewOf(reader), changed);
}

TEST_F(ImageTest, LeavesUnselectedPayloadsOutAndKeepsSelectedOnesByteForByte) {
  CComPtr<IFlexEngine> engine = engineWith(fixture::flashReleaseWithLogo());
  const auto original = FlashImage::read(fixture::flashReleaseWithLogo());
  const auto written = FlashImage::read(writtenImage(engine));
  ASSERT_TRUE(written);
  EXPECT_LT(written->bytes().size(), original->bytes().size());
  for (std::size_t i = 0; i < written->modules().size(); ++i) {
    const FlashModule& was = original->modules()[i];
    const FlashModule& now = written->modules()[i];
    SCOPED_TRACE(utf16ToUtf8(now.shortDescription));
    EXPECT_EQ(now.payloadSize, was.payloadSize);
    if (now.has(flash_image::kModSelected)) {
      const auto a = original->payload(was), b = written->payload(now);
      EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    } else {
      EXPECT_TRUE(now.has(flash_image::kModPayloadLeftOut));
    }
  }
  const auto fixedA = original->fixedFirmware(), fixedB = written->fixedFirmware();
  EXPECT_TRUE(std::equal(fixedA.begin(), fixedA.end(), fixedB.begin(), fixedB.end()));
  // A module whose payload was left out cannot be put back in.
  CComPtr<IFlexEngine> reader = engineWith(writtenImage(engine));
  CComPtr<IFlexEngineModule> german = moduleOf(reader, fixture::kFlashGerman);
  EXPECT_EQ(german->Select(VARIANT_TRUE), E_FAIL);
  EXPECT_FALSE(selected(german));
}

TEST_F(ImageTest, WritesWithWriteOnlyAndKeepsThePartChain) {
  FlashImageSpec spec = fixture::flashReleaseWithLogoSpec();
  spec.lastPart = 0x01;
  spec.nextPart = "BOARDA_2.BIO";
  CComPtr<IFlexEngine> engine = engineWith(fixture::buildFlashImage(spec));
  CComPtr<TestStream> out = TestStream::create();
  ASSERT_EQ(engine->WriteImage(out), S_OK);
  EXPECT_GT(out->writes, 0);
  EXPECT_EQ(out->reads + out->others, 0);
  ASSERT_GT(out->bytes.size(), 0x200u);
  EXPECT_EQ(out->bytes[0x59], 0x01);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out->bytes[0x60])), "BOARDA_2.BIO");
  EXPECT_TRUE(FlashImage::read(out->bytes));
}

}  // namespace
}  // namespace engine_test

namespace engine_test {
namespace {

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ImageTest, ReleasePairsHaveAMapFileAndAFlashImageOfOneName) {
  const auto folder = std::filesystem::temp_directory_path() / ("qrn-pair-" + std::to_string(::getpid()));
  for (const char* kind : {"logo", "second", "nologo", "plain", "novars"}) {
    SCOPED_TRACE(kind);
    fixture::writeFlashReleasePair(folder, kind, fixture::flashReleaseByName(kind));
    EXPECT_EQ(fileBytes(folder / (std::string(kind) + ".qrn")), fixture::RealisticRelease().bytes());
    VARIANT_BOOL answer = 0;
    CComPtr<IFlexEngine> engine = createEngine();
    ASSERT_EQ(engine->IsModuleImage(streamOf(fileBytes(folder / (std::string(kind) + ".bio"))), &answer),
              S_OK);
    EXPECT_EQ(answer, std::string(kind) == "plain" ? VARIANT_FALSE : VARIANT_TRUE);
  }
  EXPECT_TRUE(fixture::flashReleaseByName("unknown").empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine_test
