// Marker segments: what each segment class accepts, what it refuses, and
// the frame kinds the decoder declines.

#include <gtest/gtest.h>

#include <functional>

#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageCcirBuffer.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "testing/imaging/JpegTestSupport.h"

using namespace jpegtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Offset of the first segment with this marker before the entropy data.
std::size_t findSegment(const Bytes& file, std::uint8_t marker) {
  // The walk starts behind the two bytes of the start-of-image marker and goes from segment to
  // segment, so a matching byte pair inside a payload isn't mistaken for a marker.
  std::size_t p = 2;
  while (p + 4 <= file.size() && file[p] == 0xFF) {
    if (file[p + 1] == marker) return p;
    // This test comes after the comparison so that the scan header itself can be found. The walk
    // has to end here because entropy data carries no length to step over.
    if (file[p + 1] == 0xDA) break;
    // The stored length counts its own two bytes but not the marker, hence the extra 2: FF E0 00
    // 10 moves on by 18 bytes.
    p += 2 + (file[p + 2] << 8 | file[p + 3]);
  }
  return std::string::npos;
}

// Size of the whole segment including its marker, so erasing this many bytes from `at` leaves the
// next marker in its place.
std::size_t segmentSize(const Bytes& file, std::size_t at) { return 2 + (file[at + 2] << 8 | file[at + 3]); }

// Builds a complete segment with a big-endian length that includes the length field: 65 payload
// bytes give 67, stored as 00 43. The field has 16 bits, so a payload can't exceed 65533 bytes.
Bytes segment(std::uint8_t marker, const Bytes& payload) {
  Bytes s = {0xFF, marker, static_cast<std::uint8_t>((payload.size() + 2) >> 8),
             static_cast<std::uint8_t>(payload.size() + 2)};
  s.insert(s.end(), payload.begin(), payload.end());
  return s;
}

// Swaps a whole segment for `replacement`, which brings its own marker and length and may differ
// in size. If the marker isn't found, the assertion fails the test and returns from this helper
// only, leaving the file unchanged while the caller goes on.
void replaceSegment(Bytes& file, std::uint8_t marker, const Bytes& replacement) {
  const std::size_t at = findSegment(file, marker);
  ASSERT_NE(at, std::string::npos);
  const std::size_t size = segmentSize(file, at);
  file.erase(file.begin() + static_cast<std::ptrdiff_t>(at),
             file.begin() + static_cast<std::ptrdiff_t>(at + size));
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), replacement.begin(), replacement.end());
}

// Puts the bytes at offset 2, straight behind start-of-image. An inserted segment then has its
// length at offsets 4 and 5 and its first payload byte at offset 6, which is where the table cases
// below patch it.
void insertAfterStart(Bytes& file, const Bytes& bytes) {
  file.insert(file.begin() + 2, bytes.begin(), bytes.end());
}

// The payload is the zero-terminated identifier, version, density unit, two big-endian densities
// and an empty 0 x 0 thumbnail. Only the major version varies; the minor one stays 2.
Bytes jfif(std::uint8_t major, std::uint8_t units, std::uint16_t x, std::uint16_t y) {
  return segment(0xE0, {'J', 'F', 'I', 'F', 0, major, 2, units, static_cast<std::uint8_t>(x >> 8),
                        static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y >> 8),
                        static_cast<std::uint8_t>(y), 0, 0});
}

// A frame header of a 16 x 16 picture with the given components (id, sampling, table).
Bytes frame(std::uint8_t marker, std::uint8_t precision,
            std::vector<std::array<std::uint8_t, 3>> components) {
  // Height precedes width, both in 16 bits. In the finished segment the precision is at offset 4,
  // the height at 5 and 6 and the width at 7 and 8.
  Bytes payload = {precision, 0, 16, 0, 16, static_cast<std::uint8_t>(components.size())};
  for (const auto& c : components) payload.insert(payload.end(), c.begin(), c.end());
  return segment(marker, payload);
}

// Built on first use and then shared by the tests. Each test encodes it into a file of its own, so
// edits never reach the picture.
const Picture& colourPicture() {
  static const Picture p = makeTestPicture(16, 16, false);
  return p;
}
const Picture& greyPicture() {
  static const Picture p = makeTestPicture(16, 16, true);
  return p;
}

// One edit to a freshly encoded file and the answer it must lead to. Result 0 goes with status 1.
// For result 2 the status tells the reasons apart: 1 when start-of-image is missing, 2 when a
// segment or frame is refused, 3 when the data ends without a picture.
struct SegmentCase {
  const char* name;
  bool grey;
  std::function<void(Bytes&)> edit;
  int result;
  int status;
};

class JpegSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(JpegSegmentTest, DecodeAnswers) {
  const SegmentCase& c = GetParam();
  Bytes file = encode(c.grey ? greyPicture() : colourPicture(), 2);
  ASSERT_FALSE(file.empty());
  c.edit(file);
  const Decoded d = decode(file);
  EXPECT_EQ(d.result, c.result) << d.error;
  EXPECT_EQ(d.status, c.status) << d.error;
  // A refusal must also carry a message; its wording isn't checked here.
  if (c.result == 2) {
    EXPECT_FALSE(d.error.empty());
  }
}

// Cases marked grey start from a one-component file, so a replacement frame or scan header needs
// to describe just component 1.
const SegmentCase kSegmentCases[] = {
    {"Unchanged", false, [](Bytes&) {}, 0, 1},
    {"App1WithShortIdentifierIsSkipped", false,
     [](Bytes& f) {
       insertAfterStart(f, segment(0xE1, {'E', 'x', 0, 1, 2, 3}));
     },
     0, 1},
    {"AppWithoutZeroInIdentifierIsSkipped", false,
     [](Bytes& f) {
       // With no zero among the four bytes, a search for the end of the identifier has to stop at
       // the end of the payload.
       insertAfterStart(f, segment(0xE2, {'A', 'B', 'C', 'D'}));
     },
     0, 1},
    {"JfifVersion2Fails", false, [](Bytes& f) { replaceSegment(f, 0xE0, jfif(2, 0, 1, 1)); }, 2, 2},
    {"CommentIsSkipped", false,
     [](Bytes& f) {
       insertAfterStart(f, segment(0xFE, {'h', 'i'}));
     },
     0, 1},
    {"FillBytesBeforeAMarker", false,
     [](Bytes& f) {
       // JPEG allows any number of FF bytes before a marker code, so the run FF FF FF FF DB still
       // reads as one table marker.
       const std::size_t at = findSegment(f, 0xDB);
       f.insert(f.begin() + static_cast<std::ptrdiff_t>(at), {0xFF, 0xFF, 0xFF});
     },
     0, 1},
    {"NotAJpeg", false, [](Bytes& f) { f[1] = 0xD9; }, 2, 1},
    {"EmptyFile", false, [](Bytes& f) { f.clear(); }, 2, 1},
    {"LosslessFrameRefused", true,
     [](Bytes& f) {
       replaceSegment(f, 0xC0, frame(0xC3, 8, {{1, 0x11, 0}}));
     },
     2, 2},
    {"HierarchicalFrameRefused", true,
     [](Bytes& f) {
       replaceSegment(f, 0xC0, frame(0xC5, 8, {{1, 0x11, 0}}));
     },
     2, 2},
    {"ArithmeticFrameRefused", true,
     [](Bytes& f) {
       replaceSegment(f, 0xC0, frame(0xC9, 8, {{1, 0x11, 0}}));
     },
     2, 2},
    {"TwelveBitFrameRefused", true,
     [](Bytes& f) {
       // Marker C1 is accepted with 8 bits in a later case, so it is the precision of 12 that
       // causes this refusal.
       replaceSegment(f, 0xC0, frame(0xC1, 12, {{1, 0x11, 0}}));
     },
     2, 2},
    {"TwoComponentFrameRefused", true,
     [](Bytes& f) {
       replaceSegment(f, 0xC0, frame(0xC0, 8, {{1, 0x11, 0}, {2, 0x11, 0}}));
     },
     2, 2},
    {"FourComponentFrameRefused", true,
     [](Bytes& f) {
       replaceSegment(f, 0xC0, frame(0xC0, 8, {{1, 0x11, 0}, {2, 0x11, 0}, {3, 0x11, 0}, {4, 0x11, 0}}));
     },
     2, 2},
    {"ExtendedSequentialFrameAccepted", true,
     [](Bytes& f) {
       replaceSegment(f, 0xC0, frame(0xC1, 8, {{1, 0x11, 0}}));
     },
     0, 1},
    {"SamplingFactorThreeRefused", true,
     [](Bytes& f) {
       // The high four bits are the horizontal factor and the low four the vertical one: 0x31 is 3
       // x 1, and 0x10 in the next case is 1 x 0.
       replaceSegment(f, 0xC0, frame(0xC0, 8, {{1, 0x31, 0}}));
     },
     2, 2},
    {"SamplingFactorZeroRefused", true,
     [](Bytes& f) {
       replaceSegment(f, 0xC0, frame(0xC0, 8, {{1, 0x10, 0}}));
     },
     2, 2},
    {"QuantisationTableFourRefused", true,
     [](Bytes& f) {
       // Table numbers run from 0 to 3, so 4 is the first one out of range.
       replaceSegment(f, 0xC0, frame(0xC0, 8, {{1, 0x11, 4}}));
     },
     2, 2},
    {"DuplicateComponentRefused", false,
     [](Bytes& f) {
       // Only the second component's id is wrong: it repeats 1 where 2 would be distinct.
       replaceSegment(f, 0xC0, frame(0xC0, 8, {{1, 0x22, 0}, {1, 0x11, 1}, {3, 0x11, 1}}));
     },
     2, 2},
    {"SecondFrameHeaderRefused", true,
     [](Bytes& f) {
       const std::size_t at = findSegment(f, 0xC0);
       // The copy is needed because inserting a vector's own range into itself isn't allowed: the
       // insertion may move the elements being read.
       const Bytes copy(f.begin() + static_cast<std::ptrdiff_t>(at),
                        f.begin() + static_cast<std::ptrdiff_t>(at + segmentSize(f, at)));
       f.insert(f.begin() + static_cast<std::ptrdiff_t>(at), copy.begin(), copy.end());
     },
     2, 2},
    {"ZeroHeightRefused", true,
     [](Bytes& f) {
       Bytes s = frame(0xC0, 8, {{1, 0x11, 0}});
       // Offsets 5 and 6 hold the height, so the width of 16 stays valid.
       s[5] = s[6] = 0;
       replaceSegment(f, 0xC0, s);
     },
     2, 2},
    {"ScanWithoutComponentsRefused", true,
     [](Bytes& f) {
       // The payload is the component count, an id and table byte for each component, then the
       // first and last coefficient and the approximation byte. With a count of 0, the coefficient
       // range follows at once.
       replaceSegment(f, 0xDA, segment(0xDA, {0, 0, 63, 0}));
     },
     2, 2},
    {"ScanWithMoreComponentsThanFrameRefused", true,
     [](Bytes& f) {
       replaceSegment(f, 0xDA, segment(0xDA, {2, 1, 0, 1, 0, 0, 63, 0}));
     },
     2, 2},
    {"ScanComponentNotInFrameRefused", true,
     [](Bytes& f) {
       replaceSegment(f, 0xDA, segment(0xDA, {1, 9, 0, 0, 63, 0}));
     },
     2, 2},
    {"ScanTableNumberFourRefused", true,
     [](Bytes& f) {
       // The high four bits select the DC table and the low four the AC table, so 0x40 asks for DC
       // table 4.
       replaceSegment(f, 0xDA, segment(0xDA, {1, 1, 0x40, 0, 63, 0}));
     },
     2, 2},
    {"ScanUndefinedTableRefused", true,
     [](Bytes& f) {
       // Number 2 is within range for both tables, so the refusal must come from nothing having
       // been defined under it.
       replaceSegment(f, 0xDA, segment(0xDA, {1, 1, 0x22, 0, 63, 0}));
     },
     2, 2},
    {"SequentialSpectralSelectionRefused", true,
     [](Bytes& f) {
       // A sequential scan has to cover coefficients 0 to 63; this one asks for 5 to 3.
       replaceSegment(f, 0xDA, segment(0xDA, {1, 1, 0, 5, 3, 0}));
     },
     2, 2},
    {"QuantisationTableNumberFourRefused", true,
     [](Bytes& f) {
       // One byte for precision and table number plus 64 entries make 65. Offset 6 is that first
       // byte: 4 means 8-bit entries for table 4, and 0x20 in the next case means precision 2 for
       // table 0.
       insertAfterStart(f, segment(0xDB, Bytes(65, 1)));
       f[6] = 4;
     },
     2, 2},
    {"QuantisationPrecisionTwoRefused", true,
     [](Bytes& f) {
       insertAfterStart(f, segment(0xDB, Bytes(65, 1)));
       f[6] = 0x20;
     },
     2, 2},
    {"TruncatedQuantisationTableRefused", true,
     [](Bytes& f) {
       // The first byte names table 0 with 8-bit entries, which leaves 29 of the 64 entries it
       // needs.
       insertAfterStart(f, segment(0xDB, Bytes(30, 1)));
       f[6] = 0;
     },
     2, 2},
    {"HuffmanTableNumberFourRefused", true,
     [](Bytes& f) {
       // A table starts with a class and number byte followed by 16 counts, one for each code
       // length. All counts are zero here, so no symbols follow and only the number 4 is at fault.
       Bytes p(17, 0);
       p[0] = 0x04;
       insertAfterStart(f, segment(0xC4, p));
     },
     2, 2},
    {"HuffmanClassTwoRefused", true,
     [](Bytes& f) {
       Bytes p(17, 0);
       p[0] = 0x20;
       insertAfterStart(f, segment(0xC4, p));
     },
     2, 2},
    {"HuffmanTableWithTooManySymbolsRefused", true,
     [](Bytes& f) {
       // 2 codes of length 15 and 255 of length 16 make 257 symbols, one more than a byte can
       // distinguish. The code space would hold them, and the payload is extended to carry all
       // 257, so neither of those can be the reason for the refusal.
       Bytes p(17, 0);
       p[0] = 0x12;
       p[16] = 255;
       p[15] = 2;
       p.resize(17 + 257, 0);
       insertAfterStart(f, segment(0xC4, p));
     },
     2, 2},
    {"OverSubscribedHuffmanTableRefused", true,
     [](Bytes& f) {
       Bytes p(17, 0);
       p[0] = 0x02;
       // One bit gives two codes at most, so a third can't exist.
       p[1] = 3;  // three codes of length 1
       p.insert(p.end(), {0, 1, 2});
       insertAfterStart(f, segment(0xC4, p));
     },
     2, 2},
    {"RestartIntervalSegmentAccepted", true,
     [](Bytes& f) {
       // An interval of 0 means that no restart markers are used, which matches the file's data.
       insertAfterStart(f, segment(0xDD, {0, 0}));
     },
     0, 1},
    {"ShortSegmentLengthRefused", true,
     [](Bytes& f) {
       // The length includes its own two bytes, so 1 is below the smallest possible value.
       insertAfterStart(f, {0xFF, 0xDD, 0x00, 0x01});
     },
     2, 2},
    {"SegmentRunningPastTheDataRefused", true,
     [](Bytes& f) { f = {0xFF, 0xD8, 0xFF, 0xDB, 0x10, 0x00, 0x00}; }, 2, 2},
    {"EndOfImageOnlyHasNoPicture", true,
     [](Bytes& f) {
       f = {0xFF, 0xD8, 0xFF, 0xD9};
     },
     2, 3},
};

INSTANTIATE_TEST_SUITE_P(Segments, JpegSegmentTest, ::testing::ValuesIn(kSegmentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// `x` and `y` are ignored when `withJfif` is false, since the segment that would hold them is
// removed.
struct DensityCase {
  const char* name;
  std::uint8_t units;
  std::uint16_t x, y;
  bool withJfif;
  double mmWidth, mmHeight;  // of the 16 x 16 picture
};

class JpegDensityTest : public ::testing::TestWithParam<DensityCase> {};

TEST_P(JpegDensityTest, PhysicalSizeFollowsTheJfifDensity) {
  const DensityCase& c = GetParam();
  Bytes file = encode(colourPicture(), 2);
  if (c.withJfif) {
    replaceSegment(file, 0xE0, jfif(1, c.units, c.x, c.y));
  } else {
    const std::size_t at = findSegment(file, 0xE0);
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(at),
               file.begin() + static_cast<std::ptrdiff_t>(at + segmentSize(file, at)));
  }
  const Decoded d = decode(file);
  ASSERT_EQ(d.result, 0) << d.error;
  double w = 0, h = 0;
  ASSERT_TRUE(d.buffer->GetPhysicalSize(w, h));
  EXPECT_NEAR(w, c.mmWidth, 1e-9);
  EXPECT_NEAR(h, c.mmHeight, 1e-9);
}

// The sizes are 16 pixels over the density: 16 / 254 inch is 1.6 mm, and 16 / 50 cm is 3.2 mm.
// Without units the densities count as pixels per millimetre, so 2 gives 8 mm. The constant
// 2.83464566929133 is 72 / 25.4, or 72 dpi in pixels per millimetre.
const DensityCase kDensityCases[] = {
    {"DotsPerInch254", 1, 254, 254, true, 1.6, 1.6},
    {"NoUnits1By2", 0, 1, 2, true, 16.0, 8.0},
    {"DotsPerCentimetre", 2, 100, 50, true, 1.6, 3.2},
    {"ZeroDensityTakesTheOther", 0, 0, 4, true, 4.0, 4.0},
    {"BothZeroMeans72Dpi", 0, 0, 0, true, 16 / 2.83464566929133, 16 / 2.83464566929133},
    {"WithoutJfif100PerMillimetre", 0, 0, 0, false, 0.16, 0.16},
};

INSTANTIATE_TEST_SUITE_P(Densities, JpegDensityTest, ::testing::ValuesIn(kDensityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegSegments, BufferKindFollowsTheComponentCount) {
  const Decoded colour = decode(encode(colourPicture(), 2));
  ASSERT_EQ(colour.result, 0);
  EXPECT_NE(dynamic_cast<CImageCcirBuffer*>(colour.buffer.get()), nullptr);
  const Decoded grey = decode(encode(greyPicture(), 2));
  ASSERT_EQ(grey.result, 0);
  EXPECT_NE(dynamic_cast<CImageLuminanceBuffer*>(grey.buffer.get()), nullptr);
}

// Tables split over several segments, or several in one, decode the same.
TEST(JpegSegments, TablesMayShareOneSegment) {
  const Bytes file = encode(colourPicture(), 2);
  Bytes merged = file;
  for (std::uint8_t marker : {std::uint8_t{0xDB}, std::uint8_t{0xC4}}) {
    Bytes payload;
    // Each round removes the first remaining segment of this kind and appends its payload without
    // marker and length, so the tables keep their file order. The loop ends when none is left.
    for (std::size_t at; (at = findSegment(merged, marker)) != std::string::npos;) {
      const std::size_t size = segmentSize(merged, at);
      payload.insert(payload.end(), merged.begin() + static_cast<std::ptrdiff_t>(at + 4),
                     merged.begin() + static_cast<std::ptrdiff_t>(at + size));
      merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(at),
                   merged.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    // Looked up after the removals, which have shifted the scan header.
    const std::size_t sos = findSegment(merged, 0xDA);
    const Bytes s = segment(marker, payload);
    merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(sos), s.begin(), s.end());
  }
  // Both merged segments went in directly before the scan header, quantisation tables first, so
  // the Huffman segment must start where the other ends. This proves that the merge took place
  // before the decoded pictures are compared.
  ASSERT_EQ(findSegment(merged, 0xDB) + segmentSize(merged, findSegment(merged, 0xDB)),
            findSegment(merged, 0xC4));
  const Decoded a = decode(file), b = decode(merged);
  ASSERT_EQ(a.result, 0);
  ASSERT_EQ(b.result, 0) << b.error;
  EXPECT_EQ(compare(pictureOf(*a.buffer, 3), pictureOf(*b.buffer, 3)).maxDifference, 0);
}

// A 16 x 16 grey progressive file (Annex K tables, no DQT or DHT needed) made
// of the given scans over its 2 x 2 blocks, every coefficient zero.
struct ProgressiveScan {
  // First and last coefficient of the band, then the bit position reached by the previous scan (0
  // in a first scan) and the one this scan reaches.
  std::uint8_t ss, se, ah, al;
};

Bytes progressiveFile(const std::vector<ProgressiveScan>& scans) {
  Bytes file = {0xFF, 0xD8};
  const Bytes sof = frame(0xC2, 8, {{1, 0x11, 0}});
  file.insert(file.end(), sof.begin(), sof.end());
  for (const ProgressiveScan& s : scans) {
    // The two bit positions share a byte: a scan {1, 63, 2, 1} ends in 0x21.
    const Bytes sos = segment(0xDA, {1, 1, 0x00, s.ss, s.se, static_cast<std::uint8_t>(s.ah << 4 | s.al)});
    file.insert(file.end(), sos.begin(), sos.end());
    // Four blocks: DC first "00" each, DC refinement one bit each, AC end-of-band "1010" each.
    const Bytes data = s.ss > 0 ? Bytes{0xAA, 0xAA} : s.ah > 0 ? Bytes{0x0F} : Bytes{0x00};
    // The refinement byte 0x0F is four zero bits, one for each block, filled up with ones. Four
    // times "1010" fills AA AA exactly.
    file.insert(file.end(), data.begin(), data.end());
  }
  file.insert(file.end(), {0xFF, 0xD9});
  return file;
}

struct ProgressionCase {
  const char* name;
  std::vector<ProgressiveScan> scans;
  bool accepted;
};

class JpegProgressionTest : public ::testing::TestWithParam<ProgressionCase> {};

TEST_P(JpegProgressionTest, RefinementsMustContinueTheirBand) {
  const ProgressionCase& c = GetParam();
  const Decoded d = decode(progressiveFile(c.scans));
  if (c.accepted) {
    ASSERT_EQ(d.result, 0) << d.error;
    EXPECT_EQ(d.buffer->GetWidth(), 16);
  } else {
    EXPECT_EQ(d.result, 2);
    EXPECT_EQ(d.status, 2);
    // The message has to name the progression rule, so a file refused for some other reason
    // doesn't pass.
    EXPECT_TRUE(d.error.find("approximation") != std::string::npos ||
                d.error.find("refinement") != std::string::npos)
        << d.error;
  }
}

// A refinement must start at the bit position where every coefficient of its band stands and go
// down by exactly one. After {0, 0, 0, 3} only 3 to 2 fits, so 3 to 1 is refused. Bands 1-5 and
// 6-63 may be refined together once both stand at 1; with 6-63 still uncoded the same scan is
// refused.
const ProgressionCase kProgressionCases[] = {
    {"DcAndAcRefinedOneBitAtATime",
     {{0, 0, 0, 2}, {1, 63, 0, 2}, {0, 0, 2, 1}, {1, 63, 2, 1}, {0, 0, 1, 0}, {1, 63, 1, 0}},
     true},
    {"RefinementOverBandsFirstCodedApart", {{0, 0, 0, 0}, {1, 5, 0, 1}, {6, 63, 0, 1}, {1, 63, 1, 0}}, true},
    {"RefinementAddingBitsBelowItsOwnRefused", {{0, 0, 0, 10}, {0, 0, 10, 11}}, false},
    {"RefinementSkippingABitRefused", {{0, 0, 0, 3}, {0, 0, 3, 1}}, false},
    {"RefinementNotStartingWhereTheFirstScanEndedRefused", {{0, 0, 0, 1}, {0, 0, 2, 1}}, false},
    {"RefinementWithoutFirstScanRefused", {{0, 0, 1, 0}}, false},
    {"AcRefinementOfAPartlyCodedBandRefused", {{0, 0, 0, 0}, {1, 5, 0, 1}, {1, 63, 1, 0}}, false},
    {"SecondRefinementOfTheSameBitRefused", {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 1, 0}}, false},
};

INSTANTIATE_TEST_SUITE_P(Scans, JpegProgressionTest, ::testing::ValuesIn(kProgressionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegSegments, OptionBitZeroAcceptsDataWithoutStartOfImage) {
  Bytes file = encode(colourPicture(), 2);
  file.erase(file.begin(), file.begin() + 2);
  // Without the option the missing marker reads as "not a JPEG", status 1, not as damaged data.
  EXPECT_EQ(decode(file).status, 1);
  EXPECT_EQ(decode(file).result, 2);
  EXPECT_EQ(decode(file, 1).result, 0);
}

// Complements the patched frame header above with a file whose entropy data really is arithmetic
// coded. The message must name the cause.
TEST(JpegSegments, RealArithmeticFileRefused) {
  ASSERT_TRUE(jpegToolsInstalled());
  const auto folder = scratchFolder("arith");
  ASSERT_TRUE(writePnm(folder / "p.ppm", colourPicture()));
  ASSERT_EQ(run("cjpeg -arithmetic " + (folder / "p.ppm").string() + " > " + (folder / "a.jpg").string()), 0);
  const Decoded d = decode(readFile(folder / "a.jpg"));
  EXPECT_EQ(d.result, 2);
  EXPECT_EQ(d.status, 2);
  EXPECT_NE(d.error.find("arithmetic"), std::string::npos) << d.error;
}

}  // namespace
