#pragma once
// Helpers of the BMP tests: a generator of bitmap files of every kind, the
// decoder run from memory, and pixel dumps from our buffers and from PIL.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

class CImageBuffer;

namespace bmptest {

struct Rgba {
  BYTE r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<Rgba> rgba;  // rows from the top
  const Rgba& at(int x, int y) const { return rgba[static_cast<std::size_t>(y * width + x)]; }
};

// A bitmap file to generate. Pixel values are palette indices or packed pixels.
struct BmpSpec {
  DWORD headerSize = 40;
  LONG width = 0;
  LONG height = 0;  // negative: top-down
  WORD bits = 24;
  DWORD compression = 0;
  DWORD colorsUsed = 0;
  std::vector<std::array<BYTE, 3>> palette;  // red, green, blue
  std::array<DWORD, 4> masks{};              // written in 52+ byte headers
  bool trailingMasks = false;                // 12 mask bytes after a 40-byte header
  bool fileHeader = true;
  bool zeroOffBits = false;
  std::vector<BYTE> data;  // the pixel data as stored
};

std::vector<BYTE> buildBmp(const BmpSpec& spec);
// Packs values (rows from the top) into stored rows, padded to 32 bits.
std::vector<BYTE> packRows(const std::vector<DWORD>& values, int width, int height, int bits, bool topDown);

struct DecodeResult {
  int result = -1;
  int status = 0;
  int cause = 0;
  std::unique_ptr<CImageBuffer> buffer;
};
DecodeResult decodeBmp(const std::vector<BYTE>& file, DWORD options = 0);
std::vector<BYTE> encodeBmp(const CImageBuffer& buffer, DWORD modeId, DWORD options = 0);

// Top bytes of red, green and blue; alpha from the overlay plane when it holds data.
Pixels pixelsOf(const CImageBuffer& buffer);
// The pixels PIL reads; false when PIL refuses the file (or is missing:
// check pilInstalled first, so that a missing oracle fails the test).
bool pilPixels(const std::filesystem::path& file, Pixels& out);
::testing::AssertionResult pilInstalled();

// Outside BMP decoders that write a PPM: netpbm's bmptopnm and ImageMagick's
// convert. Colour only (alpha 255); false when the tool refuses the file.
enum class PpmOracle { netpbm, magick };
bool ppmOraclePixels(PpmOracle oracle, const std::filesystem::path& file, Pixels& out);
::testing::AssertionResult ppmOracleInstalled(PpmOracle oracle);

}  // namespace bmptest
