// Seeds of the engine's fuzz targets, from the flash image generator: the
// fixture releases, an image of many modules, broken images, and saved
// states of changed engines; and
// from the picture builders, logo pictures of each kind the engine takes.
//   engine_fuzz_seeds <dir>   writes <dir>/engine_image_fuzz/* and <dir>/logo_picture_fuzz/*

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/EngineStateRecord.h"
#include "platform/ComPtr.h"
#include "platform/Global.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/LogoPictures.h"
#include "testing/builders/ManyModules.h"

using namespace fixture;

namespace {

void write(const std::filesystem::path& folder, const std::string& name,
           const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The saved state of the image with a few changes.
std::vector<std::uint8_t> savedState(const std::vector<std::uint8_t>& image) {
  EngineState state(FlashImage::read(image));
  state.select(5, true);
  state.setUserData(0, logoBmp(8, 8));
  state.setBadgeX(0, 3);
  state.setVariable(kSetupVendor, u"Setup", std::vector<std::uint8_t>{1, 2, 3},
                    std::vector<std::uint8_t>{0xFF, 0, 0xFF});
  CComPtr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  engine_state_record::save(&state, stream);
  HGLOBAL block = nullptr;
  GetHGlobalFromStream(stream, &block);
  const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
  std::vector<std::uint8_t> out(bytes, bytes + GlobalSize(block));
  GlobalUnlock(block);
  return out;
}

// A small release, so that the fuzzer's mutations reach the tables quickly.
std::vector<std::uint8_t> smallRelease() {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  spec.fixedSize = 16;
  for (auto& m : spec.modules) m.payloadSize = 8;
  spec.modules[0].userData = logoJpegHeaders(16, 16);
  spec.variables.resize(3);
  for (auto& v : spec.variables) v.contents.resize(4);
  return buildFlashImage(spec);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: engine_fuzz_seeds <dir>\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "engine_image_fuzz";
  std::filesystem::create_directories(folder);
  const auto small = smallRelease();
  write(folder, "small.bio", small);
  write(folder, "small.state", savedState(small));
  write(folder, "plain.bio", flashPlainImage());
  write(folder, "release.state", savedState(flashReleaseWithLogo()));
  // Long module lists once cost time quadratic in their length.
  write(folder, "many-modules.bio", manyModulesImage(kSeedModuleCount));
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  spec.fixedSize = 0;
  for (auto& m : spec.modules) m.payloadSize = 0;
  spec.variableStore = false;
  spec.variables.clear();
  write(folder, "novars.bio", buildFlashImage(spec));
  spec.breaks.badCrc = true;
  write(folder, "badcrc.bio", buildFlashImage(spec));

  const std::filesystem::path pictures = std::filesystem::path(argv[1]) / "logo_picture_fuzz";
  std::filesystem::create_directories(pictures);
  write(pictures, "info.bmp", logoBmp(8, 8));
  write(pictures, "core.bmp", logoBmp(5, 3, 12));
  write(pictures, "wide.bmp", logoBmp(160, 60));
  write(pictures, "baseline.jpg", logoJpegHeaders(16, 16));
  write(pictures, "progressive.jpg", logoJpegHeaders(1024, 768, 0xC2));
  write(pictures, "lossless.jpg", logoJpegHeaders(3, 2, 0xC3));
  return 0;
}
