// BMP decoding: files of every kind from our own generator and from
// ImageMagick, compared with what we stored and with what PIL reads.

#include <gtest/gtest.h>

#include <functional>

#include "imaging/codecs/ImageDibCodecProcessor.h"
#include "imaging/codecs/tests/support/BmpTestSupport.h"
#include "imaging/core/FileException.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/MemFile.h"
#include "platform/ByteCursor.h"
#include "testing/imaging/JpegTestSupport.h"

using namespace bmptest;

namespace {

// Builds BMP files in memory from a BmpSpec, decodes them and compares the pixels with a picture
// worked out here without the decoder, then with what outside tools read from the same bytes. One
// list of values, top row first, feeds both sides: packRows turns it into file data, and
// FromPalette or FromMasks into the expected pixels. The MagickBmp cases work the other way round:
// ImageMagick writes the file and PIL alone gives the reference. The shared 7 x 5 size makes rows
// of 1, 2, 8, 16 and 24 bits end off a four-byte boundary, so row padding is tested too.
constexpr int W = 7, H = 5;

// The steps 37, 11 and 91 are odd, so within 256 entries no channel repeats a value and a wrong
// index shows in every channel. The casts wrap modulo 256: entry 7 is 264 -> 8, 178, 637 -> 125.
std::vector<std::array<BYTE, 3>> Palette(int n) {
  std::vector<std::array<BYTE, 3>> p;
  for (int i = 0; i < n; ++i)
    p.push_back({static_cast<BYTE>(i * 37 + 5), static_cast<BYTE>(255 - i * 11), static_cast<BYTE>(i * 91)});
  return p;
}

// At 1 bit this is a checkerboard. At 8 bits the largest index is 6 * 3 + 4 * 5 = 38, which at 4
// bits wraps to 6.
std::vector<DWORD> Indices(int bits) {
  std::vector<DWORD> v;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) v.push_back(static_cast<DWORD>((x * 3 + y * 5) % (1 << bits)));
  return v;
}

// An index past the end of the palette is expected as opaque black rather than as an error;
// pal4ShortPaletteGivesBlack relies on this with 5 entries and indices up to 15.
Pixels FromPalette(const std::vector<DWORD>& indices, const std::vector<std::array<BYTE, 3>>& palette) {
  Pixels p{W, H, {}};
  for (DWORD i : indices) {
    const auto c = i < palette.size() ? palette[i] : std::array<BYTE, 3>{0, 0, 0};
    p.rgba.push_back({c[0], c[1], c[2], 255});
  }
  return p;
}

// Calls f row by row from the top, the same order in which FromMasks fills its pixels, so one
// call's list can serve both the file and the expectation.
std::vector<DWORD> Packed(const std::function<DWORD(int, int)>& f) {
  std::vector<DWORD> v;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) v.push_back(f(x, y));
  return v;
}

// A bit field's value scaled to the full range: v * 255 / max, rounded.
BYTE ScaledField(DWORD value, DWORD mask) {
  // An absent channel has no lowest bit, so the search below would never end on a zero mask.
  if (!mask) return 0;
  int low = 0;
  while (!(mask >> low & 1)) ++low;
  // Holds for masks whose bits are contiguous: shifted down, such a mask is itself the largest
  // field value. 0xF800 gives low 11 and max 31.
  const DWORD max = mask >> low, v = (value & mask) >> low;
  // Doubling both sides adds a half before the integer division. For 16 of 31: (16 * 510 + 31) /
  // 62 = 8191 / 62 = 132, where plain truncation would give 131.
  return static_cast<BYTE>((static_cast<ULONGLONG>(v) * 255 * 2 + max) / (2ull * max));
}

// Pixels of packed values through masks; no alpha mask means opaque.
Pixels FromMasks(const std::vector<DWORD>& values, std::array<DWORD, 4> masks, int width = W,
                 int height = H) {
  // Masks come in the order red, green, blue, alpha. The list must hold width * height values, as
  // the size is taken on trust from the arguments.
  Pixels p{width, height, {}};
  for (DWORD v : values)
    p.rgba.push_back({ScaledField(v, masks[0]), ScaledField(v, masks[1]), ScaledField(v, masks[2]),
                      masks[3] ? ScaledField(v, masks[3]) : BYTE{255}});
  return p;
}

// How a case is held against PIL: exactly; within one level, where PIL
// truncates narrow channels that we round; not at all where PIL does not read
// the kind (2-bit pixels, some header sizes and mask layouts), or differs
// where the format leaves the choice open (indices beyond the palette) and
// misreads deltas. Every case is checked against what we stored.
enum class Pil { exact, withinOneLevel, unreadable, notCompared };

// The spec and the expected pixels are functions, so nothing is built when the suite is
// registered, only when the case runs. The name becomes both the test's name and its scratch
// folder, so it must be unique and hold only characters GoogleTest accepts.
struct GeneratedCase {
  const char* name;
  std::function<BmpSpec()> spec;
  std::function<Pixels()> expected;
  Pil pil = Pil::exact;
  DWORD options = 0;
};

// With colorsUsed 0 the palette has all 2^bits entries. A nonzero count shortens the palette but
// not the range of the indices, which is how a case gets pixels that point past its end.
BmpSpec Paletted(int bits, DWORD headerSize = 40, DWORD colorsUsed = 0) {
  BmpSpec s;
  s.headerSize = headerSize;
  s.width = W;
  s.height = H;
  s.bits = static_cast<WORD>(bits);
  s.colorsUsed = colorsUsed;
  s.palette = Palette(colorsUsed ? static_cast<int>(colorsUsed) : 1 << bits);
  s.data = packRows(Indices(bits), W, H, bits, false);
  return s;
}

BmpSpec Direct(int bits, DWORD headerSize, DWORD compression, std::array<DWORD, 4> masks,
               const std::vector<DWORD>& values, bool topDown = false) {
  BmpSpec s;
  s.headerSize = headerSize;
  s.width = W;
  // A negative height marks rows stored from the top. It must change together with the flag given
  // to packRows, or the picture would be expected upside down.
  s.height = topDown ? -H : H;
  s.bits = static_cast<WORD>(bits);
  s.compression = compression;
  s.masks = masks;
  s.data = packRows(values, W, H, bits, topDown);
  return s;
}

// No channel overflows into its neighbour: the far corner (6, 4) gives 180, 200 and 168, that is
// 0xB4C8A8.
DWORD Rgb24(int x, int y) { return static_cast<DWORD>((x * 30) << 16 | (y * 50) << 8 | (x * y * 7 & 0xFF)); }
// The largest word is 6 * 4567 + 4 * 1234 = 32338, or 0x7E52, so the same words suit 5-5-5, where
// the top bit belongs to no channel, and 5-6-5.
DWORD Word16(int x, int y) { return static_cast<DWORD>((x * 4567 + y * 1234) & 0xFFFF); }
// Alpha runs from 0 to 220 and is never opaque. rgb32NoAlpha stores the same values but expects
// 255 throughout, so a decoder that took the fourth byte for alpha there would fail.
DWORD Argb32(int x, int y) { return static_cast<DWORD>((x * 36 + y) << 24) | Rgb24(x, y); }

// Red, green, blue, alpha. A zero last mask makes FromMasks expect opaque pixels; k555 is also the
// layout expected of 16-bit files that carry no masks.
const std::array<DWORD, 4> k555{0x7C00, 0x3E0, 0x1F, 0};
const std::array<DWORD, 4> k565{0xF800, 0x7E0, 0x1F, 0};
const std::array<DWORD, 4> k888{0xFF0000, 0xFF00, 0xFF, 0};
const std::array<DWORD, 4> k8888{0xFF0000, 0xFF00, 0xFF, 0xFF000000};

// RLE8: a run, an absolute run, a delta, end of line, and the end of bitmap.
// Rows are stored from the bottom.
std::vector<BYTE> Rle8Data() {
  // The end of line leaves the position at x 0 of row 1, so the delta lands at x 2 of row 2. Row
  // 1, row 4 and the skipped pixels are never written.
  return {3, 1,              // row 0 (bottom): three of index 1
          0, 3, 2, 3, 4, 0,  // absolute 2 3 4, padded
          0, 0,              // end of line
          0, 2, 2, 1,        // delta: two right, one row up (to row 2)
          2, 5,              // two of index 5 at x 2, 3 of row 2
          0, 0, 9, 6,        // run leaving the picture: x 0..6 kept, the rest dropped
          0, 1};
}

// Pixels that the data skips are expected as index 0, in the palette's first colour. The result is
// the same for both values of withEnd: data that stops after a complete run must give the same
// picture as data with an end marker.
Pixels Rle8Expected(bool withEnd) {
  auto pal = Palette(8);
  std::vector<DWORD> idx(W * H, 0);
  const auto set = [&](int x, int fileRow, DWORD v) {
    // Converts a row counted from the bottom into one counted from the top: file row 3 becomes
    // picture row 1. Columns beyond the width are dropped, not wrapped into the next row.
    if (x < W) idx[static_cast<std::size_t>((H - 1 - fileRow) * W + x)] = v;
  };
  for (int x = 0; x < 3; ++x) set(x, 0, 1);
  set(3, 0, 2), set(4, 0, 3), set(5, 0, 4);
  set(2, 2, 5), set(3, 2, 5);
  // The run is nine pixels long in a row of seven, so x 7 and 8 are discarded.
  for (int x = 0; x < 9; ++x) set(x, 3, 6);
  (void)withEnd;
  return FromPalette(idx, pal);
}

// RLE8 files get only 8 palette entries, so colorsUsed has to state the count, and indices in the
// data must stay below 8.
BmpSpec Rle(int bits, std::vector<BYTE> data) {
  BmpSpec s;
  s.width = W;
  s.height = H;
  s.bits = static_cast<WORD>(bits);
  s.compression = bits == 8 ? 1 : 2;
  s.palette = Palette(bits == 8 ? 8 : 16);
  s.colorsUsed = static_cast<DWORD>(s.palette.size());
  s.data = std::move(data);
  return s;
}

// RLE4: alternating nibbles, an odd absolute run, end of line, a short row,
// whole rows, end of bitmap. Every row holds pixels, as PIL needs.
std::vector<BYTE> Rle4Data() {
  // The first row holds five pixels 1 2 1 2 1 and an absolute 3 4 5, one pixel more than fits.
  // Those three nibbles fill two bytes, an even number, so no padding byte follows.
  return {5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 2, 0xFF, 0, 0, 7, 0x67, 0, 0, 7, 0x89, 0, 0, 7, 0xAB, 0, 1};
}

Pixels Rle4Expected() {
  std::vector<DWORD> idx(W * H, 0);
  // The eighth value mirrors the data; the loop stops at W, so the 5 is expected to be lost.
  const DWORD row0[] = {1, 2, 1, 2, 1, 3, 4, 5};
  for (int x = 0; x < W; ++x) idx[static_cast<std::size_t>((H - 1) * W + x)] = row0[x];
  idx[static_cast<std::size_t>((H - 2) * W + 0)] = 15;
  idx[static_cast<std::size_t>((H - 2) * W + 1)] = 15;
  // Gives the two nibbles of each whole-row run in turn: file row 2 is 6 7 6 7 6 7 6 from 0x67,
  // and row 4 alternates 10 and 11 from 0xAB.
  for (int fileRow = 2; fileRow < H; ++fileRow)
    for (int x = 0; x < W; ++x)
      idx[static_cast<std::size_t>((H - 1 - fileRow) * W + x)] = static_cast<DWORD>(2 + 2 * fileRow + x % 2);
  return FromPalette(idx, Palette(16));
}

// Each entry pairs a file with a picture worked out separately from the same values. An entry
// without a Pil value must match PIL exactly, and one without options is decoded with 0.
std::vector<GeneratedCase> GeneratedCases() {
  return {
      {"pal1", [] { return Paletted(1); }, [] { return FromPalette(Indices(1), Palette(2)); }},
      {"pal2", [] { return Paletted(2); }, [] { return FromPalette(Indices(2), Palette(4)); },
       Pil::unreadable},
      {"pal4", [] { return Paletted(4); }, [] { return FromPalette(Indices(4), Palette(16)); }},
      {"pal8", [] { return Paletted(8); }, [] { return FromPalette(Indices(8), Palette(256)); }},
      {"pal4ShortPaletteGivesBlack", [] { return Paletted(4, 40, 5); },
       [] { return FromPalette(Indices(4), Palette(5)); }, Pil::notCompared},
      {"core8", [] { return Paletted(8, 12); }, [] { return FromPalette(Indices(8), Palette(256)); }},
      {"os2Short8", [] { return Paletted(8, 16); }, [] { return FromPalette(Indices(8), Palette(256)); },
       Pil::unreadable},
      {"os2Long4", [] { return Paletted(4, 64); }, [] { return FromPalette(Indices(4), Palette(16)); }},
      {"rgb24", [] { return Direct(24, 40, 0, {}, Packed(Rgb24)); },
       [] { return FromMasks(Packed(Rgb24), k888); }},
      {"rgb24TopDown", [] { return Direct(24, 40, 0, {}, Packed(Rgb24), true); },
       [] { return FromMasks(Packed(Rgb24), k888); }},
      {"core24", [] { return Direct(24, 12, 0, {}, Packed(Rgb24)); },
       [] { return FromMasks(Packed(Rgb24), k888); }},
      {"os2Long24", [] { return Direct(24, 64, 0, {}, Packed(Rgb24)); },
       [] { return FromMasks(Packed(Rgb24), k888); }},
      {"rgb32NoAlpha", [] { return Direct(32, 40, 0, {}, Packed(Argb32)); },
       [] { return FromMasks(Packed(Argb32), k888); }},
      {"rgb555", [] { return Direct(16, 40, 0, {}, Packed(Word16)); },
       [] { return FromMasks(Packed(Word16), k555); }, Pil::withinOneLevel},
      {"bitfields565",
       [] {
         auto s = Direct(16, 40, 3, k565, Packed(Word16));
         // A 40-byte header has no room for masks, so they follow it; the cases with headers of 52
         // bytes and more keep them inside.
         s.trailingMasks = true;
         return s;
       },
       [] { return FromMasks(Packed(Word16), k565); }, Pil::withinOneLevel},
      {"header52With565", [] { return Direct(16, 52, 3, k565, Packed(Word16)); },
       [] { return FromMasks(Packed(Word16), k565); }, Pil::unreadable},
      {"v4With444",
       [] {
         // Bits 12 to 15 belong to no channel, yet Word16 sets some of them: 0x7E52 must decode
         // from the fields 14, 5 and 2, without the 7.
         return Direct(16, 108, 3, {0xF00, 0xF0, 0xF, 0}, Packed(Word16));
       },
       [] {
         return FromMasks(Packed(Word16), {0xF00, 0xF0, 0xF, 0});
       },
       Pil::unreadable},
      {"v4Argb32", [] { return Direct(32, 108, 3, k8888, Packed(Argb32)); },
       [] { return FromMasks(Packed(Argb32), k8888); }},
      {"v5Argb32TopDown", [] { return Direct(32, 124, 3, k8888, Packed(Argb32), true); },
       [] { return FromMasks(Packed(Argb32), k8888); }},
      {"header56Argb", [] { return Direct(32, 56, 3, k8888, Packed(Argb32)); },
       [] { return FromMasks(Packed(Argb32), k8888); }, Pil::unreadable},
      {"rle8Plain",
       [] { return Rle(8, {7, 3, 0, 0, 0, 4, 1, 2, 3, 4, 3, 7, 0, 0, 2, 1, 0, 0, 7, 5, 0, 0, 7, 6, 0, 1}); },
       [] {
         std::vector<DWORD> idx(W * H, 0);
         // Four literal indices, then a run of three sevens. The four literal bytes are an even
         // number and need no padding.
         const DWORD row1[] = {1, 2, 3, 4, 7, 7, 7};
         for (int x = 0; x < W; ++x)
           idx[static_cast<std::size_t>((H - 1) * W + x)] = 3,
                                                      idx[static_cast<std::size_t>((H - 2) * W + x)] =
                                                          row1[x];
         // File row 2 holds just two pixels before its end of line, so the other five stay at
         // index 0.
         idx[static_cast<std::size_t>((H - 3) * W)] = 1;
         idx[static_cast<std::size_t>((H - 3) * W + 1)] = 1;
         for (int x = 0; x < W; ++x)
           idx[static_cast<std::size_t>((H - 4) * W + x)] = 5, idx[static_cast<std::size_t>(x)] = 6;
         return FromPalette(idx, Palette(8));
       }},
      {"rle8DeltaAndOverflow", [] { return Rle(8, Rle8Data()); }, [] { return Rle8Expected(true); },
       Pil::notCompared},
      {"rle8WithoutEnd",
       [] {
         auto d = Rle8Data();
         // Cuts off the final 0, 1, the end of bitmap. Decoding must still succeed, because the
         // last run is complete.
         d.resize(d.size() - 2);
         return Rle(8, d);
       },
       [] { return Rle8Expected(false); }, Pil::notCompared},
      {"rle4", [] { return Rle(4, Rle4Data()); }, [] { return Rle4Expected(); }},
      {"headerless8",
       [] {
         auto s = Paletted(8);
         // The data then starts at the info header, and the decoder learns this only from the
         // kNoFileHeader option given with the case.
         s.fileHeader = false;
         return s;
       },
       [] { return FromPalette(Indices(8), Palette(256)); }, Pil::notCompared,
       CImageDibCodecProcessor::kNoFileHeader},
      {"zeroOffBits",
       [] {
         auto s = Paletted(4);
         s.zeroOffBits = true;
         return s;
       },
       [] { return FromPalette(Indices(4), Palette(16)); }},
  };
}

class GeneratedBmp : public ::testing::TestWithParam<GeneratedCase> {};

// Every channel within `tolerance` levels; alpha is compared only when asked.
void ExpectSame(const Pixels& actual, const Pixels& expected, int tolerance, const std::string& what,
                bool alpha = true) {
  // The sizes come first because the loops index both pictures by the expected size. A failed
  // ASSERT here leaves only this helper: the calling test goes on with its next statement.
  ASSERT_EQ(actual.width, expected.width) << what;
  ASSERT_EQ(actual.height, expected.height) << what;
  const auto near = [&](BYTE a, BYTE e) { return std::abs(int{a} - int{e}) <= tolerance; };
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      const Rgba& a = actual.at(x, y);
      const Rgba& e = expected.at(x, y);
      ASSERT_TRUE(near(a.r, e.r) && near(a.g, e.g) && near(a.b, e.b) && (!alpha || near(a.a, e.a)))
          << what << " at " << x << "," << y << ": " << int(a.r) << " " << int(a.g) << " " << int(a.b) << " "
          << int(a.a) << " expected " << int(e.r) << " " << int(e.g) << " " << int(e.b) << " " << int(e.a);
    }
}

}  // namespace

TEST_P(GeneratedBmp, DecodesToTheStoredPixels) {
  const GeneratedCase& c = GetParam();
  const auto file = buildBmp(c.spec());
  auto decoded = decodeBmp(file, c.options);
  // The buffer is dereferenced below, so a failed decode has to end the test here.
  ASSERT_EQ(decoded.result, 0) << "status " << decoded.status << " cause " << decoded.cause;
  ExpectSame(pixelsOf(*decoded.buffer), c.expected(), 0, "ours");

  if (c.pil == Pil::notCompared) return;
  ASSERT_TRUE(pilInstalled());
  const auto folder = jpegtest::scratchFolder(std::string("bmp-") + c.name);
  const auto path = folder / "picture.bmp";
  ASSERT_TRUE(jpegtest::writeFile(path, file));
  Pixels pil;
  // A refusal is accepted only for cases marked unreadable. If PIL does read such a file, its
  // pixels are still compared, within one level.
  const bool read = pilPixels(path, pil);
  if (c.pil != Pil::unreadable) {
    ASSERT_TRUE(read) << "PIL refused the file";
  }
  if (read) ExpectSame(pixelsOf(*decoded.buffer), pil, c.pil == Pil::exact ? 0 : 1, "against PIL");
  // Reached after a pixel mismatch too, since that returns only from ExpectSame; an ASSERT failing
  // in this body leaves the folder and its file behind.
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GeneratedBmp, ::testing::ValuesIn(GeneratedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Bit-field layouts with channels of 1 to 11 bits in 16- and 32-bit files
// (the BMP Suite's 16-bit kinds among them, by its names), each channel
// running through every value it can hold. Ours must give v * 255 / max
// rounded; the outside decoders agree within one level, since PIL and netpbm
// truncate v * 255 / max and ImageMagick repeats the top bits. Each layout
// goes to the decoders that read it: PIL only knows 5-5-5, 5-6-5 and 8-8-8,
// netpbm misreads 32-bit layouts and masks after a 40-byte header, and
// ImageMagick, which leaves channels under 5 bits unscaled and misreads
// 5- and 6-bit fields of 32-bit pixels, checks the wide 32-bit fields.
namespace {

// Failure messages print the numeric value: 0 is pil, 1 netpbm, 2 magick. Reordering the names
// changes what those messages mean.
enum class FieldOracle { pil, netpbm, magick };

struct FieldCase {
  const char* name;
  WORD bits;
  DWORD headerSize;  // 40 with BI_RGB: the default masks; 40 with bit fields: masks after the header
  DWORD compression;
  std::array<DWORD, 4> masks;
  std::vector<FieldOracle> oracles;
  bool palette = false;  // 256 palette entries the pixels do not use
};

// One row of 256 steps takes a field of up to 8 bits through all its values.
constexpr int kFieldWidth = 256, kFieldHeight = 2;

// Each channel counts up with x from its own offset, 37 apart, so that swapped channels show. For
// 5-6-5 at x 10, y 1: red 111 % 32 = 15, green 148 % 64 = 20, blue 185 % 32 = 25, packed as
// 0x7A99.
std::vector<DWORD> FieldSweep(const std::array<DWORD, 4>& masks) {
  std::vector<DWORD> values;
  for (int y = 0; y < kFieldHeight; ++y)
    for (int x = 0; x < kFieldWidth; ++x) {
      DWORD v = 0;
      for (std::size_t i = 0; i < 4; ++i) {
        // An absent channel leaves its bits at 0 and, as in ScaledField, would keep the search for
        // the lowest bit from ending.
        if (!masks[i]) continue;
        int low = 0;
        while (!(masks[i] >> low & 1)) ++low;
        const DWORD max = masks[i] >> low;
        // The sum in 64 bits keeps the modulus from wrapping to 0 should a mask cover all 32 bits.
        v |= static_cast<DWORD>((static_cast<ULONGLONG>(x) + 37 * i + 101 * static_cast<ULONGLONG>(y)) %
                                (max + 1ull))
             << low;
      }
      values.push_back(v);
    }
  return values;
}

}  // namespace

class BitFieldBmp : public ::testing::TestWithParam<FieldCase> {};

TEST_P(BitFieldBmp, ChannelsAreScaledToTheFullRange) {
  const FieldCase& c = GetParam();
  const std::vector<DWORD> values = FieldSweep(c.masks);
  BmpSpec spec;
  spec.headerSize = c.headerSize;
  spec.width = kFieldWidth;
  spec.height = kFieldHeight;
  spec.bits = c.bits;
  spec.compression = c.compression;
  spec.masks = c.masks;
  // Masks follow the header only when it is 40 bytes long and the compression is 3. With
  // compression 0 the file depends on the default layout, and c.masks then only shapes the values
  // and the expectation.
  spec.trailingMasks = c.headerSize == 40 && c.compression == 3;
  if (c.palette) {
    // The 16-bit pixels index nothing, but the palette lies between the header and the pixel data,
    // so the decoder has to skip it to find the first row.
    spec.palette = Palette(256);
    spec.colorsUsed = 256;
  }
  spec.data = packRows(values, kFieldWidth, kFieldHeight, c.bits, false);
  const auto file = buildBmp(spec);
  auto decoded = decodeBmp(file);
  ASSERT_EQ(decoded.result, 0) << "status " << decoded.status;
  const Pixels ours = pixelsOf(*decoded.buffer);
  // Our rounding is held exactly here; the one-level tolerance is kept for the outside tools
  // below.
  ExpectSame(ours, FromMasks(values, c.masks, kFieldWidth, kFieldHeight), 0, "ours");

  const auto folder = jpegtest::scratchFolder(std::string("bitfields-") + c.name);
  const auto path = folder / "picture.bmp";
  ASSERT_TRUE(jpegtest::writeFile(path, file));
  for (FieldOracle oracle : c.oracles) {
    Pixels theirs;
    if (oracle == FieldOracle::pil) {
      ASSERT_TRUE(pilInstalled());
      ASSERT_TRUE(pilPixels(path, theirs)) << "PIL refused " << c.name;
    } else {
      const PpmOracle tool = oracle == FieldOracle::netpbm ? PpmOracle::netpbm : PpmOracle::magick;
      ASSERT_TRUE(ppmOracleInstalled(tool));
      ASSERT_TRUE(ppmOraclePixels(tool, path, theirs)) << c.name;
    }
    // PIL alone gives alpha, and only 8-bit alpha as stored.
    const bool alpha = oracle == FieldOracle::pil && c.masks[3] == 0xFF000000u;
    // A mismatch does not end the loop, so the remaining oracles are still compared and one run
    // shows which of them disagree.
    ExpectSame(ours, theirs, 1,
               std::string(c.name) + " against oracle " + std::to_string(static_cast<int>(oracle)), alpha);
  }
  std::filesystem::remove_all(folder);
}

namespace {

constexpr FieldOracle kPil = FieldOracle::pil, kNetpbm = FieldOracle::netpbm, kMagick = FieldOracle::magick;
// The digits in many names are the field widths from red on: 231 has masks of 2, 3 and 1 bits, and
// 3103 of 3, 10 and 3. rgb16bfdef states the default 5-5-5 masks explicitly and must decode just
// as rgb16 does.
const FieldCase kFieldCases[] = {
    {"rgb16", 16, 40, 0, k555, {kPil, kNetpbm}},
    {"rgb16bfdef", 16, 40, 3, k555, {kPil}},
    {"rgb16_565", 16, 40, 3, k565, {kPil}},
    {"rgb16_565pal", 16, 40, 3, k565, {kPil}, true},
    {"rgb16_565v4", 16, 108, 3, k565, {kNetpbm}},
    {"rgb16_231", 16, 108, 3, {0x30, 0x0E, 0x01, 0}, {kNetpbm}},
    {"rgb16_3103", 16, 108, 3, {0xE000, 0x1FF8, 0x7, 0}, {kNetpbm}},
    {"rgb16_781", 16, 108, 3, {0xFE00, 0x1FE, 0x1, 0}, {kNetpbm}},
    {"rgba16_4444", 16, 108, 3, {0xF00, 0xF0, 0xF, 0xF000}, {kNetpbm}},
    {"rgba16_1555", 16, 124, 3, {0x7C00, 0x3E0, 0x1F, 0x8000}, {kPil, kNetpbm}},
    {"rgb32", 32, 40, 0, k888, {kPil, kNetpbm}},
    {"rgba32", 32, 108, 3, k8888, {kPil}},
    {"rgb32_111110", 32, 108, 3, {0xFFE00000, 0x1FFC00, 0x3FF, 0}, {kMagick}},
    {"rgba32_1010102", 32, 108, 3, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}, {kMagick}},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Layouts, BitFieldBmp, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpDecode, GreyPaletteDecodesIntoLuminanceKeepingItsLevels) {
  auto spec = Paletted(8);
  for (int i = 0; i < 256; ++i)
    spec.palette[static_cast<std::size_t>(i)] = {static_cast<BYTE>(i), static_cast<BYTE>(i),
                                                 static_cast<BYTE>(i)};
  std::vector<DWORD> ramp;
  // Starts at full white, then rises in steps of 7 to 34 * 7 = 238, so each value fits in 8 bits.
  for (int i = 0; i < W * H; ++i) ramp.push_back(static_cast<DWORD>(i == 0 ? 255 : i * 7));
  spec.data = packRows(ramp, W, H, 8, false);
  auto decoded = decodeBmp(buildBmp(spec));
  ASSERT_EQ(decoded.result, 0);
  ASSERT_NE(dynamic_cast<CImageLuminanceBuffer*>(decoded.buffer.get()), nullptr);
  auto scan = decoded.buffer->CreateScan();
  // Read before any MoveTo: a new scan must already stand on the first pixel, which holds 255. The
  // level sits in the top byte of the 32-bit luminance.
  EXPECT_EQ(scan->GetLuminance() >> 24, 255u);
  for (int i = 0; i < W * H; ++i) {
    scan->MoveTo(i % W, i / W);
    ASSERT_EQ(scan->GetLuminance() >> 24, ramp[static_cast<std::size_t>(i)]);
  }
  // No pixel uses entry 200, as the ramp passes from 196 to 203. One coloured entry must be enough
  // for an RGB buffer, so the choice depends on the palette and not on the pixels in use.
  spec.palette[200] = {200, 10, 200};
  auto colour = decodeBmp(buildBmp(spec));
  ASSERT_EQ(colour.result, 0);
  EXPECT_NE(dynamic_cast<CImageRgbBuffer*>(colour.buffer.get()), nullptr);
}

TEST(BmpDecode, OpaqueAlphaDrawsOpaqueAndPhysicalSizeFollowsResolution) {
  auto decoded = decodeBmp(buildBmp(Direct(32, 108, 3, k8888, Packed([](int, int) { return 0xFF102030u; }))));
  ASSERT_EQ(decoded.result, 0);
  auto overlay = decoded.buffer->CreateChannelScan(CImageBuffer::kOverlaySlot);
  // The overlay channel reads 0 where alpha is 255, so it runs opposite to the file's alpha at
  // this end.
  EXPECT_EQ(overlay->Get(), 0u);
  double w = 0, h = 0;
  decoded.buffer->GetPhysicalSize(w, h);
  // The resolution is not set in this test; 2835 pixels per metre comes with the spec. 7 * 1000 /
  // 2835 is about 2.469 millimetres.
  EXPECT_NEAR(w, W * 1000.0 / 2835, 1e-9);
}

TEST(BmpDecode, FillsACallerSuppliedBuffer) {
  CMemFile file(buildBmp(Paletted(8)));
  CImageDibCodecProcessor codec;
  CImageRgbBuffer target;
  // The codec gets pointers, so the file and the target must outlive Process, and both must be set
  // before it. The target starts without a size and takes the picture's.
  codec.SetFile(&file);
  codec.AddOutput(&target);
  ASSERT_EQ(codec.Process(), 0);
  EXPECT_EQ(target.GetWidth(), W);
  EXPECT_EQ(pixelsOf(target).rgba, FromPalette(Indices(8), Palette(256)).rgba);
}

struct MagickCase {
  const char* name;
  // Ends in the format prefix, such as BMP3:, with no space after it, because the quoted output
  // path is joined on directly.
  const char* arguments;  // between the input and the output
  DWORD headerSize;
  WORD bits;
  DWORD compression;
};

class MagickBmp : public ::testing::TestWithParam<MagickCase> {};

TEST_P(MagickBmp, DecodesAsPilDoes) {
  const MagickCase& c = GetParam();
  const auto folder = jpegtest::scratchFolder(std::string("magick-") + c.name);
  const auto path = folder / "picture.bmp";
  ASSERT_TRUE(ppmOracleInstalled(PpmOracle::magick));
  // rose: is a picture built into ImageMagick, so no input file is needed.
  ASSERT_EQ(
      jpegtest::run("convert rose: " + std::string(c.arguments) + "'" + path.string() + "' 2>/dev/null"), 0);
  const auto file = jpegtest::readFile(path);
  ByteCursor in(file);
  DWORD headerSize = 0, compression = 0;
  WORD bits = 0;
  // The file header takes 14 bytes; the info header after it begins with its own size.
  in.seek(14);
  in.u32le(headerSize);
  // The bit count is 10 bytes into a 12-byte header, whose width and height are 16-bit, and 14
  // bytes into the longer ones: 14 + 10 = 24 and 14 + 14 = 28.
  in.seek(headerSize == 12 ? 24 : 28);
  in.u16le(bits);
  // The 12-byte header has no compression field, so the value stays 0; in the others it follows
  // the bit count directly.
  if (headerSize != 12) in.u32le(compression);
  // Tool versions differ: the file must be of the kind this case is about.
  ASSERT_EQ(headerSize, c.headerSize);
  ASSERT_EQ(bits, c.bits);
  ASSERT_EQ(compression, c.compression);
  auto decoded = decodeBmp(file);
  ASSERT_EQ(decoded.result, 0);
  Pixels pil;
  ASSERT_TRUE(pilInstalled());
  ASSERT_TRUE(pilPixels(path, pil));
  ExpectSame(pixelsOf(*decoded.buffer), pil, 0, c.name);
  std::filesystem::remove_all(folder);
}

// Compression 1 is RLE8 and 3 is bit fields. argb32 gets an alpha that grows from left to right,
// while opaque32 keeps the same header and depth with full alpha.
INSTANTIATE_TEST_SUITE_P(
    Files, MagickBmp,
    ::testing::Values(MagickCase{"core24", "BMP2:", 12, 24, 0}, MagickCase{"info24", "BMP3:", 40, 24, 0},
                      MagickCase{"v5_24", "BMP:", 124, 24, 0},
                      MagickCase{"mono", "-monochrome BMP3:", 40, 1, 0},
                      MagickCase{"pal4", "-colors 16 -type Palette BMP3:", 40, 4, 0},
                      MagickCase{"pal8", "-colors 256 -type Palette -compress none BMP3:", 40, 8, 0},
                      MagickCase{"grey8",
                                 "-colorspace gray -colors 256 -type Palette -compress none BMP3:", 40, 8, 0},
                      MagickCase{"rle8", "-colors 200 -type Palette -compress RLE BMP3:", 40, 8, 1},
                      MagickCase{"greyRle8", "-colorspace gray -colors 256 -type Palette BMP3:", 40, 8, 1},
                      MagickCase{"argb32", "-alpha set -channel A -fx i/w BMP:", 124, 32, 3},
                      MagickCase{"opaque32", "-alpha set -define bmp:subtype=ARGB8888 BMP:", 124, 32, 3}),
    [](const auto& info) { return std::string(info.param.name); });
