// Which user data a logo module accepts, judged from the picture's headers.

#include <gtest/gtest.h>

#include "engine/PictureCheck.h"
#include "testing/builders/LogoPictures.h"

namespace {

struct PictureCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  PictureFit fit;
};

std::vector<std::uint8_t> withByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  // at() throws for an offset outside the picture, so a wrong offset in a case cannot go
  // unnoticed.
  bytes.at(at) = value;
  return bytes;
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  // A picture shorter than `size` is filled up with zeros instead of being cut.
  bytes.resize(size);
  return bytes;
}

TEST(PictureCheck, AcceptsBmpAndJpegUpTo1024By768AndTellsLargerOnesApart) {
  using namespace fixture;
  // TooLarge is kept for pictures that are otherwise valid. With both faults, as in 1025 pixels
  // wide with two planes, the answer is NotAPicture.
  constexpr PictureFit kFits = PictureFit::Fits, kTooLarge = PictureFit::TooLarge,
                       kNotAPicture = PictureFit::NotAPicture;
  const auto jpeg = logoJpegHeaders(640, 480);
  // Bitmaps cut to 60 bytes still get their full answer, as the headers end at 54. Bytes 22 to 25
  // hold the height, low byte first: F8 FF FF FF is -8, meaning eight rows stored from the top,
  // which fits. Byte 26 is the planes, 28 the bit count and 14 the header size. In the JPEG, byte
  // 5 is the low half of the first segment's length; raising it to 0xF0 points beyond the data. A
  // JPEG height of 0 leaves the real one to a later marker and is refused.
  const PictureCase cases[] = {
      {"Bmp640x480", logoBmp(640, 480), kFits},
      {"BmpLargestSize", cut(logoBmp(1024, 768), 60), kFits},
      {"BmpCoreHeader", logoBmp(32, 16, 12), kFits},
      {"BmpTooWide", cut(logoBmp(1025, 1), 60), kTooLarge},
      {"BmpTooHigh", cut(logoBmp(1, 769), 60), kTooLarge},
      {"BmpZeroWidth", cut(logoBmp(0, 4), 60), kNotAPicture},
      {"BmpTooWideWithTwoPlanes", withByte(cut(logoBmp(1025, 1), 60), 26, 2), kNotAPicture},
      {"BmpTopDown",
       withByte(withByte(withByte(withByte(logoBmp(8, 8), 22, 0xF8), 23, 0xFF), 24, 0xFF), 25, 0xFF), kFits},
      {"BmpTwoPlanes", withByte(logoBmp(8, 8), 26, 2), kNotAPicture},
      {"BmpOddBitCount", withByte(logoBmp(8, 8), 28, 7), kNotAPicture},
      {"BmpUnknownHeaderSize", withByte(logoBmp(8, 8), 14, 20), kNotAPicture},
      {"BmpCutInHeader", cut(logoBmp(8, 8), 20), kNotAPicture},
      {"Jpeg640x480", jpeg, kFits},
      {"JpegLargestSize", logoJpegHeaders(1024, 768), kFits},
      {"JpegProgressive", logoJpegHeaders(100, 100, 0xC2), kFits},
      {"JpegTooWide", logoJpegHeaders(1025, 10), kTooLarge},
      {"JpegTooHigh", logoJpegHeaders(10, 769), kTooLarge},
      {"JpegHeightFromLaterMarker", logoJpegHeaders(10, 0), kNotAPicture},
      {"JpegWithoutFrame", {0xFF, 0xD8, 0xFF, 0xD9}, kNotAPicture},
      {"JpegCutInFrame", cut(jpeg, jpeg.size() - 8), kNotAPicture},
      {"JpegSegmentLengthPastEnd", withByte(jpeg, 5, 0xF0), kNotAPicture},
      {"Text", {'h', 'e', 'l', 'l', 'o'}, kNotAPicture},
      {"Empty", {}, kNotAPicture},
  };
  for (const PictureCase& c : cases) EXPECT_EQ(pictureFit(c.bytes), c.fit) << c.name;
}

}  // namespace
