/*
 * Builds BMP files in memory, runs them through the DIB codec, and reads BMP files with outside
 * programs so that tests can compare pixels. Pixel values go through packRows into the row data
 * that buildBmp places behind the headers, and a buffer decoded by decodeBmp becomes comparable
 * through pixelsOf. The outside readers fill the same Pixels type, but they need a file on disk
 * and write their output next to it under an added suffix. The two installed checks tell whether
 * those programs can be run.
 */
#include "imaging/codecs/tests/support/BmpTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "imaging/codecs/ImageDibCodecProcessor.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/MemFile.h"
#include "platform/ByteCursor.h"
#include "testing/imaging/JpegTestSupport.h"

namespace bmptest {

std::vector<BYTE> buildBmp(const BmpSpec& spec) {
  ByteWriter info;
  // A negative height keeps its two's complement bits, so -8 is written as FFFFFFF8, the mark of a
  // top-down file.
  const DWORD h = static_cast<DWORD>(spec.height);
  if (spec.headerSize == 12) {
    // The 12-byte header has 16-bit sizes and ends after the bit count.
    info.u32le(12).u16le(static_cast<WORD>(spec.width)).u16le(static_cast<WORD>(h)).u16le(1).u16le(spec.bits);
  } else {
    info.u32le(spec.headerSize).u32le(static_cast<DWORD>(spec.width)).u32le(h).u16le(1).u16le(spec.bits);
    const std::size_t fields[] = {spec.compression, spec.data.size(), 2835, 2835, spec.colorsUsed, 0};
    for (std::size_t v : fields) {
      // Drops the fields that a short header has no room for: with 16 bytes none of them is
      // written, with 40 all six.
      if (info.size() + 4 > spec.headerSize) break;
      info.u32le(static_cast<DWORD>(v));
    }
    for (DWORD mask : spec.masks)
      if (info.size() + 4 <= spec.headerSize) info.u32le(mask);
    // Fills longer headers with zeros. Sizes other than 12 must be at least 16, the bytes already
    // written, or this difference would wrap.
    info.zeros(spec.headerSize - info.size());
  }
  // These masks follow the header without being counted in its size, but they do move the pixel
  // data back.
  if (spec.trailingMasks)
    for (int i = 0; i < 3; ++i) info.u32le(spec.masks[static_cast<std::size_t>(i)]);
  // Colours are stored blue first, with a fourth zero byte except after the 12-byte header.
  for (const auto& c : spec.palette) {
    info.u8(c[2]).u8(c[1]).u8(c[0]);
    if (spec.headerSize != 12) info.u8(0);
  }
  ByteWriter file;
  if (spec.fileHeader) {
    // The file header takes 14 bytes. With a 40-byte header and two colours the pixels start at 14
    // + 40 + 8 = 62.
    const auto offset = static_cast<DWORD>(14 + info.size());
    file.u16le(0x4D42).u32le(static_cast<DWORD>(offset + spec.data.size())).u16le(0).u16le(0);
    file.u32le(spec.zeroOffBits ? 0 : offset);
  }
  file.bytes(info.data()).bytes(spec.data);
  return file.data();
}

std::vector<BYTE> packRows(const std::vector<DWORD>& values, int width, int height, int bits, bool topDown) {
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
  // 3 words, 12 bytes.
  const std::size_t rowBytes =
      (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
  std::vector<BYTE> data(rowBytes * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    const int fileRow = topDown ? y : height - 1 - y;
    BYTE* row = data.data() + rowBytes * static_cast<std::size_t>(fileRow);
    for (int x = 0; x < width; ++x) {
      const DWORD v = values[static_cast<std::size_t>(y * width + x)];
      if (bits >= 8) {
        for (int i = 0; i < bits / 8; ++i)
          row[static_cast<std::size_t>(x * (bits / 8) + i)] = static_cast<BYTE>(v >> (8 * i));
      } else {
        const std::size_t bit = static_cast<std::size_t>(x * bits);
        // The leftmost pixel takes the highest bits: at 4 bits, x = 1 starts at bit 4 and is
        // shifted by 0. A value wider than `bits` would spill into its neighbours.
        row[bit / 8] = static_cast<BYTE>(row[bit / 8] | v << (8 - bits - bit % 8));
      }
    }
  }
  return data;
}

DecodeResult decodeBmp(const std::vector<BYTE>& bytes, DWORD options) {
  CMemFile file(bytes);
  CImageDibCodecProcessor codec;
  codec.SetFile(&file);
  codec.SetOptions(options);
  DecodeResult out;
  out.result = codec.Process();
  out.status = codec.GetStatus();
  out.cause = codec.GetCause();
  // Detaching lets the buffer outlive the local codec. It stays null if there is no output or the
  // output is of another type.
  out.buffer.reset(dynamic_cast<CImageBuffer*>(codec.DetachOutput(0)));
  return out;
}

std::vector<BYTE> encodeBmp(const CImageBuffer& buffer, DWORD modeId, DWORD options) {
  CMemFile file;
  CImageDibCodecProcessor codec;
  codec.SetFile(&file);
  codec.SetOptions(options);
  codec.SelectMode(modeId);
  codec.AddInput(const_cast<CImageBuffer*>(&buffer));
  // An empty vector stands for failure.
  if (codec.Process() != 0) return {};
  return file.Detach();
}

Pixels pixelsOf(const CImageBuffer& buffer) {
  Pixels out;
  out.width = buffer.GetWidth();
  out.height = buffer.GetHeight();
  auto scan = buffer.CreateScan();
  const CImageChannel* overlayChannel = buffer.GetChannel(CImageBuffer::kOverlaySlot);
  auto overlay = overlayChannel && overlayChannel->HasData()
                     ? buffer.CreateChannelScan(CImageBuffer::kOverlaySlot)
                     : nullptr;
  for (int y = 0; y < out.height; ++y) {
    scan->MoveTo(0, y);
    if (overlay) overlay->MoveTo(0, y);
    for (int x = 0; x < out.width; ++x) {
      DWORD r, g, b;
      scan->ReadRGB(r, g, b);
      Rgba p{static_cast<BYTE>(r >> 24), static_cast<BYTE>(g >> 24), static_cast<BYTE>(b >> 24), 255};
      // The overlay is the inverse of alpha: 0 gives 255, opaque. It advances one value per pixel,
      // in step with the colour scan.
      if (overlay) p.a = static_cast<BYTE>(255 - (overlay->ReadNext() >> 24));
      out.rgba.push_back(p);
    }
  }
  return out;
}

bool pilPixels(const std::filesystem::path& file, Pixels& out) {
  const char* source = std::getenv("QRN_TEST_SOURCE_DIR");
  const std::string script = std::string(source ? source : ".") + "/imaging/codecs/tests/pil_pixels.py";
  const std::filesystem::path dump = file.string() + ".rgba";
  const std::string command =
      "/usr/bin/python3 '" + script + "' '" + file.string() + "' '" + dump.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return false;
  const std::vector<std::uint8_t> bytes = jpegtest::readFile(dump);
  // Only the first newline ends the "width height" text; later ones are pixel bytes.
  const auto newline = std::find(bytes.begin(), bytes.end(), '\n');
  if (newline == bytes.end()) return false;
  std::istringstream head(std::string(bytes.begin(), newline));
  head >> out.width >> out.height;
  out.rgba.clear();
  for (auto p = newline + 1; bytes.end() - p >= 4; p += 4) out.rgba.push_back(Rgba{p[0], p[1], p[2], p[3]});
  // A dump with too few or too many pixels counts as failure.
  return out.rgba.size() == static_cast<std::size_t>(out.width * out.height);
}

::testing::AssertionResult pilInstalled() {
  // Asks the same interpreter that pilPixels runs, since another Python might have different
  // modules.
  return jpegtest::installed("/usr/bin/python3 -c 'import PIL.Image'", "PIL for /usr/bin/python3",
                             "python3-pil");
}

bool ppmOraclePixels(PpmOracle oracle, const std::filesystem::path& file, Pixels& out) {
  const std::filesystem::path ppm = file.string() + ".ppm";
  const std::string command =
      oracle == PpmOracle::netpbm
          ? "bmptopnm '" + file.string() + "' > '" + ppm.string() + "' 2>/dev/null"
          : "convert '" + file.string() + "' -depth 8 'ppm:" + ppm.string() + "' 2>/dev/null";
  jpegtest::Picture picture;
  // A grey result is refused, as the loop below reads three samples per pixel. PPM has no alpha,
  // hence the fixed 255.
  if (jpegtest::run(command) != 0 || !jpegtest::readPnm(ppm, picture) || picture.channels != 3) return false;
  out.width = picture.width;
  out.height = picture.height;
  out.rgba.clear();
  for (std::size_t i = 0; i + 2 < picture.pixels.size(); i += 3)
    out.rgba.push_back(Rgba{picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2], 255});
  return true;
}

::testing::AssertionResult ppmOracleInstalled(PpmOracle oracle) {
  return oracle == PpmOracle::netpbm
             ? jpegtest::installed("command -v bmptopnm", "netpbm's bmptopnm", "netpbm")
             : jpegtest::installed("command -v convert", "ImageMagick's convert", "imagemagick");
}

}  // namespace bmptest
