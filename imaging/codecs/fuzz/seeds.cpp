// Writes the seeds of the codecs' fuzz targets: "prog <dir>" fills
// <dir>/<target>/ with small valid files: BMPs of every header version, bit
// depth and compression (from the BMP builder and our encoder), baseline JPEGs
// from our encoder in each mode, their progressive and restart-marker twins
// (jpegtran and cjpeg rewrite our files; they must be installed), and
// round-trip inputs; then logos of the editor's largest size, and small
// forms of the hostile sizes: headers declaring huge pictures, a progressive
// 4:4:4 picture, a restart marker after every MCU.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imaging/codecs/ImageJpegCodecProcessor.h"
#include "imaging/codecs/tests/support/BmpTestSupport.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "testing/imaging/JpegTestSupport.h"

namespace {

using Bytes = std::vector<BYTE>;
using bmptest::BmpSpec;

std::filesystem::path g_root;

bool Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const auto folder = g_root / target;
  std::filesystem::create_directories(folder);
  if (bytes.empty() || !jpegtest::writeFile(folder / name, bytes)) {
    std::fprintf(stderr, "cannot write seed %s/%s\n", target.c_str(), name.c_str());
    return false;
  }
  return true;
}

std::vector<std::array<BYTE, 3>> Palette(int entries) {
  std::vector<std::array<BYTE, 3>> palette;
  for (int i = 0; i < entries; ++i)
    palette.push_back(
        {static_cast<BYTE>(i * 255 / (entries - 1)), static_cast<BYTE>(255 - i * 255 / (entries - 1)), 0x40});
  return palette;
}

// A 5 x 3 picture of the given depth with packed values that vary per pixel.
BmpSpec Packed(WORD bits, DWORD headerSize = 40, LONG height = 3) {
  BmpSpec spec;
  spec.headerSize = headerSize;
  spec.width = 5;
  spec.height = height;
  spec.bits = bits;
  const int rows = height < 0 ? -height : height;
  const DWORD top = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  std::vector<DWORD> values;
  for (int i = 0; i < 5 * rows; ++i) values.push_back(static_cast<DWORD>(i * 0x01234567u) & top);
  spec.data = bmptest::packRows(values, 5, rows, bits, height < 0);
  if (bits <= 8) spec.palette = Palette(1 << bits);
  return spec;
}

BmpSpec BitFields(WORD bits, std::array<DWORD, 4> masks, DWORD headerSize) {
  BmpSpec spec = Packed(bits, headerSize);
  spec.compression = 3;
  spec.masks = masks;
  spec.trailingMasks = headerSize == 40;
  return spec;
}

BmpSpec RunLength(WORD bits) {
  BmpSpec spec;
  spec.width = 6;
  spec.height = 3;
  spec.bits = bits;
  spec.compression = bits == 8 ? 1 : 2;
  spec.palette = Palette(16);
  // Per row: an encoded run; an absolute run then a run; a delta, a run and the end.
  if (bits == 8)
    spec.data = {0x06, 0x01, 0x00, 0x00, 0x00, 0x04, 0x02, 0x03, 0x04, 0x05, 0x02,
                 0x06, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x04, 0x07, 0x00, 0x01};
  else
    spec.data = {0x06, 0x12, 0x00, 0x00, 0x00, 0x04, 0x23, 0x45, 0x02, 0x66,
                 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x04, 0x78, 0x00, 0x01};
  return spec;
}

bool WriteBmps() {
  bool ok = true;
  const auto bmp = [&](const std::string& name, const Bytes& bytes) {
    ok = Write("bmp_decode_fuzz", name + ".bmp", bytes) && ok;
  };
  for (WORD bits : {1, 2, 4, 8, 16, 24, 32})
    bmp("info_" + std::to_string(bits), bmptest::buildBmp(Packed(bits)));
  for (WORD bits : {1, 4, 8, 24}) bmp("core_" + std::to_string(bits), bmptest::buildBmp(Packed(bits, 12)));
  bmp("os2_8", bmptest::buildBmp(Packed(8, 64)));
  bmp("topdown_24", bmptest::buildBmp(Packed(24, 40, -3)));
  bmp("rle8", bmptest::buildBmp(RunLength(8)));
  bmp("rle4", bmptest::buildBmp(RunLength(4)));
  bmp("bitfields_565", bmptest::buildBmp(BitFields(16, {0xF800, 0x07E0, 0x001F, 0}, 40)));
  bmp("bitfields_4444_v4", bmptest::buildBmp(BitFields(16, {0x0F00, 0x00F0, 0x000F, 0xF000}, 108)));
  bmp("bitfields_8888_v5", bmptest::buildBmp(BitFields(32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 124)));
  bmp("bitfields_101010_v3", bmptest::buildBmp(BitFields(32, {0x3FF00000, 0xFFC00, 0x3FF, 0}, 56)));

  // Our encoder's files in each of its modes.
  const auto picture = jpegtest::makeTestPicture(7, 5, false);
  const auto buffer = jpegtest::bufferOf(picture);
  for (DWORD mode : {1u, 2u, 3u, 4u, 5u})
    bmp("encoded_mode" + std::to_string(mode), bmptest::encodeBmp(*buffer, mode));
  return ok;
}

bool WriteJpegs() {
  bool ok = true;
  const auto folder = g_root / "jpeg_work";
  std::filesystem::create_directories(folder);
  for (bool grey : {false, true}) {
    const auto picture = jpegtest::makeTestPicture(grey ? 9 : 20, grey ? 7 : 17, grey);
    for (unsigned mode : {CImageJpegCodecProcessor::modeHigh, CImageJpegCodecProcessor::modeMedium,
                          CImageJpegCodecProcessor::modeLow}) {
      const std::string name = std::string(grey ? "grey" : "colour") + "_mode" + std::to_string(mode);
      const Bytes baseline = jpegtest::encode(picture, mode);
      ok = Write("jpeg_decode_fuzz", name + ".jpg", baseline) && ok;
      ok = Write("codec_manager_fuzz", name + ".jpg", baseline) && ok;
      if (mode != CImageJpegCodecProcessor::modeMedium) continue;
      const auto source = folder / (name + ".jpg");
      jpegtest::writeFile(source, baseline);
      for (const auto& [variant, option] :
           {std::pair{"progressive", "-progressive"}, std::pair{"restart", "-restart 1"}}) {
        const auto out = folder / (name + "_" + variant + ".jpg");
        std::string errors;
        if (jpegtest::run(
                std::string("jpegtran ") + option + " -outfile " + out.string() + " " + source.string(),
                &errors) != 0) {
          std::fprintf(stderr, "jpegtran failed (is libjpeg-turbo-progs installed?): %s\n", errors.c_str());
          ok = false;
          continue;
        }
        const Bytes rewritten = jpegtest::readFile(out);
        ok = Write("jpeg_decode_fuzz", out.filename().string(), rewritten) && ok;
        ok = Write("codec_manager_fuzz", out.filename().string(), rewritten) && ok;
      }
    }
  }
  std::filesystem::remove_all(folder);
  // The round trip reads width, height and kind from the first three bytes, then pixels.
  for (const Bytes& input :
       {Bytes{7, 4, 0, 10, 200, 30, 90}, Bytes{15, 15, 3, 0, 255}, Bytes{63, 1, 5, 1, 2, 3, 4, 5, 6}})
    ok = Write("jpeg_roundtrip_fuzz", "input" + std::to_string(input[0]) + ".bin", input) && ok;
  return ok;
}

bool WriteManagerBmps() {
  const auto buffer = jpegtest::bufferOf(jpegtest::makeTestPicture(6, 4, false));
  return Write("codec_manager_fuzz", "bitmap.bmp", bmptest::encodeBmp(*buffer, 1)) &&
         Write("codec_manager_fuzz", "rle8.bmp", bmptest::buildBmp(RunLength(8)));
}

// Runs one of the libjpeg-turbo tools on a file of ours in `folder`; its output.
Bytes Rewritten(const std::filesystem::path& folder, const std::string& tool, const std::string& options,
                const std::filesystem::path& source) {
  const auto out = folder / ("rewritten_" + std::to_string(std::hash<std::string>{}(options)) + ".jpg");
  std::string errors;
  if (jpegtest::run(tool + " " + options + " -outfile " + out.string() + " " + source.string(), &errors) !=
      0) {
    std::fprintf(stderr, "%s failed (is libjpeg-turbo-progs installed?): %s\n", tool.c_str(), errors.c_str());
    return {};
  }
  return jpegtest::readFile(out);
}

// `file` without the data and markers of the restart intervals after marker
// `from` up to marker `to`, so that the next marker skips them.
Bytes WithoutIntervals(Bytes file, std::size_t from, std::size_t to) {
  std::vector<std::size_t> markers;
  for (std::size_t p = 0; p + 1 < file.size(); ++p)
    if (file[p] == 0xFF && file[p + 1] >= 0xD0 && file[p + 1] <= 0xD7) markers.push_back(p);
  if (markers.size() <= to) return {};
  file.erase(file.begin() + static_cast<std::ptrdiff_t>(markers[from] + 2),
             file.begin() + static_cast<std::ptrdiff_t>(markers[to] + 2));
  return file;
}

// Logos as large as the editor takes, 1024 x 768, and the hostile shapes cut
// to sizes that run fast: the manager runs with the editor's limit, so it
// meets the huge headers themselves, and the decoder alone smaller twins.
bool WriteLogosAndHostileSizes() {
  bool ok = true;
  const auto folder = g_root / "logo_work";
  std::filesystem::create_directories(folder);
  const auto both = [&](const std::string& name, const Bytes& bytes, bool bmp) {
    ok = Write(bmp ? "bmp_decode_fuzz" : "jpeg_decode_fuzz", name, bytes) && ok;
    ok = Write("codec_manager_fuzz", name, bytes) && ok;
  };
  const jpegtest::Picture logo = jpegtest::makeTestPicture(1024, 768, false);
  const auto buffer = jpegtest::bufferOf(logo);
  both("logo_1024x768_24.bmp", bmptest::encodeBmp(*buffer, 1), true);
  both("logo_1024x768_8.bmp", bmptest::encodeBmp(*buffer, 2), true);
  const Bytes baseline = jpegtest::encode(logo, CImageJpegCodecProcessor::modeHigh);
  const auto source = folder / "logo.jpg";
  ok = jpegtest::writeFile(source, baseline) && ok;
  both("logo_1024x768.jpg", baseline, false);
  both("logo_1024x768_progressive.jpg", Rewritten(folder, "jpegtran", "-progressive", source), false);
  both("logo_1024x768_restart_every_mcu.jpg", Rewritten(folder, "jpegtran", "-restart 1B", source), false);

  // Progressive 4:4:4 from cjpeg; the manager gets its header declaring 8192 x 8192.
  const auto pnm = folder / "small.ppm";
  ok = jpegtest::writePnm(pnm, jpegtest::makeTestPicture(96, 64, false)) && ok;
  const Bytes progressive = Rewritten(folder, "cjpeg", "-quality 95 -sample 1x1 -progressive", pnm);
  ok = Write("jpeg_decode_fuzz", "progressive_444_96x64.jpg", progressive) && ok;
  ok = Write("codec_manager_fuzz", "progressive_444_header_8192x8192.jpg",
             jpegtest::declaringSize(progressive, 8192, 8192, true)) &&
       ok;
  ok = Write("codec_manager_fuzz", "header_16384x4096.jpg", jpegtest::declaringSize(16384, 4096, true)) && ok;
  ok = Write("jpeg_decode_fuzz", "header_2048x1024.jpg", jpegtest::declaringSize(2048, 1024, true)) && ok;
  const Bytes restarts = Rewritten(folder, "cjpeg", "-quality 75 -restart 1B", pnm);
  both("restart_every_mcu_96x64.jpg", restarts, false);
  // Markers that skip intervals, the shape that made a small file cost whole planes.
  const Bytes skipping = WithoutIntervals(restarts, 2, 9);
  both("restart_skipping_96x64.jpg", skipping, false);
  ok = Write("codec_manager_fuzz", "restart_skipping_header_8192x8192.jpg",
             jpegtest::declaringSize(skipping, 8192, 8192, false)) &&
       ok;
  std::filesystem::remove_all(folder);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  const bool ok = WriteBmps() && WriteJpegs() && WriteManagerBmps() && WriteLogosAndHostileSizes();
  return ok ? 0 : 1;
}
