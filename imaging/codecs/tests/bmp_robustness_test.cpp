// Malformed BMP files: every prefix of small files and patched headers give a
// clear result and status, never a crash or a half-decoded success.

#include <gtest/gtest.h>

#include <array>

#include "imaging/codecs/ImageDibCodecProcessor.h"
#include "imaging/codecs/tests/support/BmpTestSupport.h"
#include "imaging/core/FileException.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageCodecProcessor.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/MemFile.h"

using namespace bmptest;

namespace {

// Feeds damaged or misleading bitmaps to the decoder and checks the result, the status and, for
// some, the cause it reports. Each test builds a valid description, turns it into bytes with
// buildBmp, then cuts the bytes short, overwrites a header field or declares far more pixels than
// are stored. Results are 0 for a decoded picture and 2 for a refused one. The run-length tests
// also cover input that ends early and must still decode, with palette entry 0 wherever no run
// wrote.
BmpSpec Small(int bits, DWORD headerSize = 40) {
  BmpSpec s;
  s.headerSize = headerSize;
  s.width = 5;
  s.height = 3;
  s.bits = static_cast<WORD>(bits);
  // The palette is filled for the whole depth, 2 entries at 1 bit and 256 at 8, so that no pixel
  // value can fall outside it.
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i) s.palette.push_back({static_cast<BYTE>(i), 0, 0});
  // One value for each of the 5 x 3 pixels; 1 is valid at every depth, even with 1 bit.
  std::vector<DWORD> values(15, 1);
  s.data = packRows(values, 5, 3, bits, false);
  return s;
}

// Overwrites four bytes in little-endian order without a bounds check, so the file must hold at
// least at + 4 bytes.
void PatchU32(std::vector<BYTE>& file, std::size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<BYTE>(v >> (8 * i));
}

}  // namespace

class BmpPrefix : public ::testing::TestWithParam<BmpSpec> {};

TEST_P(BmpPrefix, EveryTruncationFailsWithAClearStatus) {
  const auto file = buildBmp(GetParam());
  // The whole file has to decode first; otherwise the failures below could come from the file
  // itself and not from the cut.
  ASSERT_EQ(decodeBmp(file).result, 0);
  for (std::size_t n = 0; n < file.size(); ++n) {
    const auto decoded =
        decodeBmp(std::vector<BYTE>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
    ASSERT_EQ(decoded.result, CImageCodecProcessor::resultFailed) << n;
    EXPECT_EQ(decoded.buffer, nullptr) << n;
    // The status depends on where the cut falls. With 10 bytes the signature is there but the file
    // header is incomplete, which is a file error; with 16 the 14-byte file header is complete and
    // only the info header's size field is cut, which leaves the normal status.
    if (n < 2 || (n >= 14 && n < 18)) {
      EXPECT_EQ(decoded.status, CImageCodecProcessor::statusNormal) << n;  // no signature or header size
    } else {
      EXPECT_EQ(decoded.status, CImageCodecProcessor::statusFileError) << n;
      EXPECT_EQ(decoded.cause, CFileException::endOfFile) << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BmpPrefix,
                         ::testing::Values(Small(1), Small(8), Small(24), Small(8, 12), Small(32, 108)));

// Run-length data is read in byte pairs, so unlike plain rows it may stop between two pairs and
// still give a picture.
TEST(BmpPrefix, RunLengthDataEndingEarlyEndsThePicture) {
  BmpSpec s = Small(8);
  s.compression = 1;
  s.data = {2, 1, 0, 0, 3, 2, 0, 0, 0, 1};
  const auto file = buildBmp(s);
  // Starts with none of the ten data bytes and ends with the complete file.
  for (std::size_t n = file.size() - s.data.size(); n <= file.size(); ++n) {
    const auto decoded =
        decodeBmp(std::vector<BYTE>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
    // Four data bytes are two full pairs and decode; five leave half a pair and fail.
    const bool pairBoundary = (n - (file.size() - s.data.size())) % 2 == 0;
    EXPECT_EQ(decoded.result, pairBoundary ? 0 : 2) << n;
  }
}

// One 32-bit overwrite of a valid 8-bit file and the outcome it must have. The write can span two
// fields: at offset 26 the value 0x00070001 keeps planes at 1 and sets the bit count to 7. Status
// 1 goes with a wrong signature or a zero header size, 2 with header values that are refused, and
// 3 with headers that ask for more bytes than the file has.
struct PatchCase {
  const char* name;
  std::size_t offset;
  DWORD value;
  int result;
  int status;
};

class BmpPatchedHeader : public ::testing::TestWithParam<PatchCase> {};

TEST_P(BmpPatchedHeader, IsRefusedOrRead) {
  auto file = buildBmp(Small(8));
  PatchU32(file, GetParam().offset, GetParam().value);
  const auto decoded = decodeBmp(file);
  EXPECT_EQ(decoded.result, GetParam().result);
  EXPECT_EQ(decoded.status, GetParam().status);
}

// Offsets: signature 0, bfOffBits 10, header size 14, width 18, height 22,
// planes and bit count 26, compression 30, colours used 46.
INSTANTIATE_TEST_SUITE_P(
    Headers, BmpPatchedHeader,
    ::testing::Values(
        PatchCase{"notBm", 0, 0x4D41, 2, 1}, PatchCase{"headerSizeZero", 14, 0, 2, 1},
        PatchCase{"headerSize5", 14, 5, 2, 2}, PatchCase{"headerSize13", 14, 13, 2, 2},
        PatchCase{"headerSizeHuge", 14, 0x7FFFFFFF, 2, 3}, PatchCase{"widthZero", 18, 0, 2, 2},
        PatchCase{"widthNegative", 18, 0xFFFFFFFB, 2, 2}, PatchCase{"width16385", 18, 16385, 2, 2},
        PatchCase{"heightZero", 22, 0, 2, 2}, PatchCase{"heightMinInt", 22, 0x80000000, 2, 2},
        PatchCase{"widestAllowedButTruncated", 18, 16384, 2, 3}, PatchCase{"bitCount7", 26, 0x00070001, 2, 2},
        PatchCase{"compression5", 30, 5, 2, 2}, PatchCase{"compressionBitfieldsOn8", 30, 3, 2, 2},
        PatchCase{"coloursHuge", 46, 0xFFFFFFFF, 2, 2}, PatchCase{"coloursMoreThanFile", 46, 1000, 2, 3},
        PatchCase{"offBitsBeyondEnd", 10, 0x10000000, 2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is on the pixel count as well as on each side. 16384 x 4097 is one row over 67,108,864
// pixels and gives status 2, while 16384 x 4096 meets the limit exactly and gets as far as the
// missing data, status 3.
TEST(BmpPatchedHeader, SixtyFourMegapixelsAreRefusedBeforeAllocation) {
  auto file = buildBmp(Small(8));
  PatchU32(file, 18, 16384);
  PatchU32(file, 22, 16384);
  EXPECT_EQ(decodeBmp(file).status, 2);
  PatchU32(file, 22, 4097);
  EXPECT_EQ(decodeBmp(file).status, 2);
  PatchU32(file, 22, 4096);  // exactly 64 megapixels: allowed, then the data runs out
  const auto decoded = decodeBmp(file);
  EXPECT_EQ(decoded.result, 2);
  EXPECT_EQ(decoded.status, 3);
}

// A few dozen bytes that declare 8192 x 8192 pixels without their rows are
// refused before the picture is made: the caller's buffer is never sized.
struct HugeCase {
  const char* name;
  int bits;
  DWORD compression;
  DWORD headerSize;
  std::size_t dataBytes;  // stored, of the 8192 x 8192 picture's rows
};

class BmpHugeDeclaration : public ::testing::TestWithParam<HugeCase> {};

TEST_P(BmpHugeDeclaration, WithoutItsRowsIsRefusedBeforeAllocation) {
  const HugeCase& c = GetParam();
  BmpSpec s;
  s.headerSize = c.headerSize;
  s.width = 8192;
  s.height = 8192;
  s.bits = static_cast<WORD>(c.bits);
  s.compression = c.compression;
  // Two palette entries instead of a full table keep the file down to a few dozen bytes when no
  // rows are stored.
  if (c.bits <= 8) {
    s.palette = {{0, 0, 0}, {255, 255, 255}};
    s.colorsUsed = 2;
  }
  s.masks = {0xF800, 0x7E0, 0x1F, 0};
  s.data.assign(c.dataBytes, 0x55);
  const auto file = buildBmp(s);
  CMemFile memory(file);
  CImageDibCodecProcessor codec;
  // The output buffer belongs to the test, so it can still be inspected after the decoder has
  // failed.
  CImageRgbBuffer target;
  codec.SetFile(&memory);
  codec.AddOutput(&target);
  EXPECT_EQ(codec.Process(), CImageCodecProcessor::resultFailed);
  EXPECT_EQ(codec.GetStatus(), CImageCodecProcessor::statusFileError);
  EXPECT_EQ(codec.GetCause(), CFileException::endOfFile);
  EXPECT_EQ(target.GetWidth(), 0);
  EXPECT_EQ(target.GetChannel(6), nullptr);
}

// A 1-bit row of 8192 pixels takes 1024 bytes, so the full picture needs 1024 * 8192. The last
// case stores one byte less, which a check of only the first row or a rough estimate would let
// through.
INSTANTIATE_TEST_SUITE_P(Files, BmpHugeDeclaration,
                         ::testing::Values(HugeCase{"eightBitNoRows", 8, 0, 40, 0},
                                           HugeCase{"oneBitOneRow", 1, 0, 40, 1024},
                                           HugeCase{"sixteenBitFieldsNoRows", 16, 3, 108, 0},
                                           HugeCase{"oneBitAllButOneByte", 1, 0, 40, 1024 * 8192 - 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpHugeDeclaration, SixtyTwoByteFileIsTheIssueCase) {
  BmpSpec s;
  s.width = 8192;
  s.height = 8192;
  s.bits = 8;
  s.palette = {{0, 0, 0}, {255, 255, 255}};
  s.colorsUsed = 2;
  const auto file = buildBmp(s);
  // 14 + 40 bytes of headers and two palette entries of 4 bytes, with no pixel data at all.
  ASSERT_EQ(file.size(), 62u);
  const auto decoded = decodeBmp(file);
  EXPECT_EQ(decoded.result, 2);
  EXPECT_EQ(decoded.status, 3);
}

// Run-length files: the coding must match the bit count, and a huge picture
// whose data ends at once still decodes, every pixel palette entry 0.
struct RunLengthPairing {
  int bits;
  DWORD compression;
  int status;  // 0: decodes
};

// Compression 1 goes only with 8 bits and 2 only with 4 bits; the other pairings listed are
// refused with status 2.
TEST(BmpRunLength, CodingMustMatchTheBitCount) {
  const RunLengthPairing pairings[] = {{8, 1, 0}, {4, 2, 0}, {1, 1, 2}, {2, 1, 2},  {4, 1, 2},
                                       {1, 2, 2}, {2, 2, 2}, {8, 2, 2}, {24, 1, 2}, {16, 2, 2}};
  for (const RunLengthPairing& p : pairings) {
    BmpSpec s = Small(p.bits);
    s.compression = p.compression;
    // A run of two pixels and the end-of-bitmap code, well formed in both codings, so a refusal
    // can only come from the header.
    s.data = {2, 1, 0, 1};
    const auto decoded = decodeBmp(buildBmp(s));
    EXPECT_EQ(decoded.result, p.status == 0 ? 0 : 2) << p.bits << " bits, compression " << p.compression;
    if (p.status) {
      EXPECT_EQ(decoded.status, p.status) << p.bits << " bits, compression " << p.compression;
    }
  }
}

TEST(BmpRunLength, HugePictureEndingAtOnceIsPaletteEntryZero) {
  using Colour = std::array<BYTE, 3>;
  // The coloured entry shows that the background is really filled in, since zeroed samples would
  // read as black. The last case has a palette of greys only.
  for (auto [bits, entry0] : {std::pair{8, Colour{10, 200, 30}}, std::pair{4, Colour{10, 200, 30}},
                              std::pair{8, Colour{0, 0, 0}}}) {
    BmpSpec s;
    s.width = 8192;
    s.height = 8192;
    s.bits = static_cast<WORD>(bits);
    s.compression = bits == 8 ? 1 : 2;
    s.palette = {entry0, {255, 255, 255}};
    s.colorsUsed = 2;
    s.data = {0, 1};  // end of bitmap
    const auto file = buildBmp(s);
    ASSERT_EQ(file.size(), 64u);
    const auto decoded = decodeBmp(file);
    ASSERT_EQ(decoded.result, 0) << decoded.status;
    ASSERT_EQ(decoded.buffer->GetWidth(), 8192);
    auto scan = decoded.buffer->CreateScan();
    // Sixteen positions, including the four corners, stand in for the 67 million pixels.
    for (LONG y : {0, 1, 4095, 8191})
      for (LONG x : {0, 1, 5000, 8191}) {
        scan->MoveTo(x, y);
        DWORD r, g, b;
        scan->GetRGB(r, g, b);
        ASSERT_EQ((std::array<DWORD, 3>{r >> 24, g >> 24, b >> 24}),
                  (std::array<DWORD, 3>{entry0[0], entry0[1], entry0[2]}))
            << x << "," << y;
      }
  }
}

// Skipped pixels and the rows after an early end keep entry 0 in a luminance
// picture too, next to the pixels the runs wrote.
TEST(BmpRunLength, SkippedAndUnreachedPixelsOfAGreyPictureAreEntryZero) {
  BmpSpec s;
  s.width = 6;
  s.height = 4;
  s.bits = 8;
  s.compression = 1;
  s.palette = {{90, 90, 90}, {200, 200, 200}};
  s.colorsUsed = 2;
  s.data = {2, 1, 0, 2, 2, 1, 1, 1};  // two of 1, delta (2, 1), one of 1, then the data ends
  const auto decoded = decodeBmp(buildBmp(s));
  ASSERT_EQ(decoded.result, 0);
  auto scan = decoded.buffer->CreateScan();
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 6; ++x) {
      // Rows are stored bottom up, so file row 0 is y = 3 in the picture.
      const LONG fileRow = 3 - y;
      // The first run ends at x = 2, and the delta counts from there: 2 + 2 gives x = 4, one row
      // on. The written pixels are therefore (0, 3), (1, 3) and (4, 2) in picture coordinates.
      const bool written = (fileRow == 0 && x < 2) || (fileRow == 1 && x == 4);
      scan->MoveTo(x, y);
      EXPECT_EQ(scan->GetLuminance() >> 24, written ? 200u : 90u) << x << "," << y;
    }
}
