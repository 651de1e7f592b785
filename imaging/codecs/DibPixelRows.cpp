#include "imaging/codecs/DibPixelRows.h"

#include <algorithm>
#include <array>
#include <bit>

#include "imaging/codecs/DibNearestColour.h"
#include "imaging/codecs/DibRowKernels.h"

namespace dib {

FieldLevels::FieldLevels(DWORD mask)
    : mask_(mask), low_(mask ? std::countr_zero(mask) : 0), max_(mask >> low_) {
  if (max_ == 0 || max_ > 0xFFFF) return;
  table_.resize(static_cast<std::size_t>(max_) + 1);
  for (DWORD v = 0; v <= max_; ++v)
    table_[v] = static_cast<BYTE>((static_cast<ULONGLONG>(v) * 510 + max_) / (2ull * max_));
}

namespace {

// The table entries of a row's indices, `Bits` a pixel, most significant first.
template <int Bits, class Entry>
void LookUpIndices(const BYTE* row, std::size_t width, const Entry* table, Entry* out) {
  constexpr std::size_t kPerByte = 8 / Bits;
  constexpr unsigned kMask = (1u << Bits) - 1;
  const std::size_t whole = width / kPerByte;
  for (std::size_t i = 0; i < whole; ++i, out += kPerByte) {
    const unsigned byte = row[i];
    for (std::size_t k = 0; k < kPerByte; ++k) out[k] = table[byte >> (8 - Bits * (k + 1)) & kMask];
  }
  for (std::size_t k = 0; k < width % kPerByte; ++k)
    out[k] = table[row[whole] >> (8 - Bits * (k + 1)) & kMask];
}

template <class Entry>
void LookUpIndices(int bits, const BYTE* row, std::size_t width, const Entry* table, Entry* out) {
  switch (bits) {
    case 1:
      return LookUpIndices<1>(row, width, table, out);
    case 2:
      return LookUpIndices<2>(row, width, table, out);
    case 4:
      return LookUpIndices<4>(row, width, table, out);
    default:
      return LookUpIndices<8>(row, width, table, out);
  }
}

constexpr std::array<BYTE, 256> kIdentity = [] {
  std::array<BYTE, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<BYTE>(i);
  return table;
}();

}  // namespace

void UnpackIndices(int bits, const BYTE* row, std::size_t width, BYTE* indices) {
  LookUpIndices(bits, row, width, kIdentity.data(), indices);
}

PalettedRows::PalettedRows(int bits, const PaletteBytes& palette, const Planes& planes)
    : bits_(bits), planes_(planes), pixels_(planes.count == 1 ? 0 : planes.width) {
  for (std::size_t i = 0; i < palette.size(); ++i) {
    grey_[i] = palette[i][0];
    words_[i] = {palette[i][2], palette[i][1], palette[i][0], 0};
  }
}

void PalettedRows::Store(const BYTE* row, std::size_t y) {
  const std::size_t width = planes_.width;
  if (planes_.count == 1) return LookUpIndices(bits_, row, width, grey_.data(), planes_.at(0, 0, y));
  LookUpIndices(bits_, row, width, words_.data(), pixels_.data());
  RowKernels::Sets().Selected().splitBgra32(pixels_.front().data(), width, planes_.at(0, 0, y),
                                            planes_.at(1, 0, y), planes_.at(2, 0, y), nullptr);
}

void StoreBitfieldRow(const BYTE* row, int bytesPerPixel, const std::array<FieldLevels, 4>& fields,
                      const Planes& planes, std::size_t y) {
  const std::size_t width = planes.width;
  BYTE* r = planes.colour[0] + y * width;
  BYTE* g = planes.colour[1] + y * width;
  BYTE* b = planes.colour[2] + y * width;
  BYTE* overlay = planes.overlay ? planes.overlay + y * width : nullptr;
  const bool standard = fields[0].IsByte(16) && fields[1].IsByte(8) && fields[2].IsByte(0);
  // A 24-bit pixel's alpha field, when it has one, lies in the colour bytes: computed below.
  if (standard && bytesPerPixel == 3 && !overlay)
    return RowKernels::Sets().Selected().splitBgr24(row, width, r, g, b);
  if (standard && bytesPerPixel == 4 && (!overlay || fields[3].IsByte(24)))
    return RowKernels::Sets().Selected().splitBgra32(row, width, r, g, b, overlay);
  const BYTE *tr = fields[0].Table(), *tg = fields[1].Table(), *tb = fields[2].Table();
  if (bytesPerPixel == 2 && !overlay && tr && tg && tb) {
    // 16-bit pixels of three table fields: 5-5-5, 5-6-5 and the like.
    const DWORD mr = fields[0].Mask(), mg = fields[1].Mask(), mb = fields[2].Mask();
    const int lr = fields[0].Low(), lg = fields[1].Low(), lb = fields[2].Low();
    for (std::size_t x = 0; x < width; ++x, row += 2) {
      const DWORD value = static_cast<DWORD>(row[0]) | static_cast<DWORD>(row[1]) << 8;
      r[x] = tr[(value & mr) >> lr];
      g[x] = tg[(value & mg) >> lg];
      b[x] = tb[(value & mb) >> lb];
    }
    return;
  }
  for (std::size_t x = 0; x < width; ++x, row += bytesPerPixel) {
    DWORD value = 0;
    for (int i = 0; i < bytesPerPixel; ++i) value |= static_cast<DWORD>(row[i]) << (8 * i);
    r[x] = fields[0](value);
    g[x] = fields[1](value);
    b[x] = fields[2](value);
    if (overlay) overlay[x] = static_cast<BYTE>(255 - fields[3](value));
  }
}

void FillRun(const PaletteBytes& palette, BYTE index, const Planes& planes, std::size_t x, std::size_t count,
             std::size_t y) {
  for (int p = 0; p < planes.count; ++p) std::fill_n(planes.at(p, x, y), count, palette[index][p]);
}

void LoadRgbRow24(const BYTE* red, const BYTE* green, const BYTE* blue, std::size_t width, BYTE* row) {
  RowKernels::Sets().Selected().mergeBgr24(red, green, blue, width, row);
}

void LoadIndexRow(const BYTE* red, const BYTE* green, const BYTE* blue, std::size_t width, int bits,
                  NearestColour& nearest, BYTE* row) {
  if (bits == 8) {
    for (std::size_t x = 0; x < width; ++x)
      row[x] = static_cast<BYTE>(nearest.Index(red[x], green[x], blue[x]));
    return;
  }
  const std::size_t perByte = static_cast<std::size_t>(8 / bits);
  const auto mask = static_cast<UINT>((1 << bits) - 1);
  std::fill_n(row, (width + perByte - 1) / perByte, BYTE{0});
  for (std::size_t x = 0; x < width; ++x) {
    const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
    row[x / perByte] =
        static_cast<BYTE>(row[x / perByte] | (nearest.Index(red[x], green[x], blue[x]) & mask) << shift);
  }
}

}  // namespace dib
