// The portable frame check, as the update package's own program uses it.

#include <gtest/gtest.h>

#include <string>

#include "engine/FlashImageCheck.h"
#include "testing/builders/FlashReleases.h"

namespace {

using namespace flash_image;

// `frame` is the answer expected from checkFrame, `moduleImage` the one from isModuleImageFrame.
// The second is stricter: a plain image has a valid frame without being a module image.
struct FrameCase {
  const char* name;
  std::vector<std::uint8_t> image;
  bool frame;
  bool moduleImage;
};

std::vector<FrameCase> frameCases() {
  auto spec = fixture::flashReleaseWithLogoSpec();
  // Works on a copy of the spec, so each broken image differs from the good one in a single
  // respect.
  auto bad = [&](auto change) {
    auto s = spec;
    change(s.breaks);
    return fixture::buildFlashImage(s);
  };
  auto release = fixture::flashReleaseWithLogo();
  auto longer = release;
  // The size must match exactly: one extra byte at the end is refused just as a cut image is.
  longer.push_back(0);
  // Flag bits 0 and 1 are known and may be set together, as 0x3. 0x83 adds bit 7 to them and
  // 0x80000000 has bit 31 alone; one unknown bit is enough for a refusal.
  return {
      {"ModuleImage", release, true, true},
      {"PlainImage", fixture::flashPlainImage(), true, false},
      {"BadCrc", bad([](auto& b) { b.badCrc = true; }), false, false},
      {"BadMagic", bad([](auto& b) { b.badMagic = true; }), false, false},
      {"OtherVersion", bad([](auto& b) { b.version = 2; }), false, false},
      {"UnknownFlagBitBesideTheKnownOnes", bad([](auto& b) { b.flags = 0x83; }), false, false},
      {"UnknownFlagBitAlone", bad([](auto& b) { b.flags = 0x80000000u; }), false, false},
      {"BothKnownFlags", bad([](auto& b) { b.flags = 0x3; }), true, true},
      {"Truncated", bad([](auto& b) { b.truncateTo = 0x1000; }), false, false},
      {"HeaderOnlyHalf", bad([](auto& b) { b.truncateTo = 0x100; }), false, false},
      {"TrailingByte", longer, false, false},
      {"Empty", {}, false, false},
  };
}

TEST(FlashImageFrame, IsCheckedByMagicVersionFlagsSizeAndCrc) {
  for (const FrameCase& c : frameCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkFrame(c.image), c.frame);
    EXPECT_EQ(isModuleImageFrame(c.image), c.moduleImage);
  }
}

TEST(FlashImageFrame, KeepsThePartChainBytesWhereReadersLookForThem) {
  auto spec = fixture::flashReleaseWithLogoSpec();
  // This goes to the byte at 0x59, which is 0xFF in a release that leaves it unset, as the last
  // check shows.
  spec.lastPart = 0;
  spec.nextPart = "REL_2.BIO";
  const auto image = fixture::buildFlashImage(spec);
  EXPECT_EQ(image[0x59], 0);
  // The string is built up to the first zero, so this also checks that the nine characters from
  // 0x60 are followed by a terminator at 0x69.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[0x60])), "REL_2.BIO");
  EXPECT_TRUE(isModuleImageFrame(image));
  EXPECT_EQ(fixture::flashReleaseWithLogo()[0x59], 0xFF);
}

}  // namespace
