#pragma once
// The header of a bitmap file, read and checked whole before a picture is
// made: the 14-byte file header when the file has one, the information
// header of any version (the 12-byte core header, OS/2 2.x headers of 16 to
// 64 bytes, the 40-byte info header with its 52- and 56-byte mask
// extensions, the V4 and V5 headers), the masks after a 40-byte header and
// the palette. Once read, the fields describe the pixels as the decoder
// takes them: palette indices, bit fields or run-length data.

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "platform/Types.h"

class CBitStream;

class CDibHeader {
 public:
  enum Kind { core, os2, info, v4 };
  enum Compression : DWORD { rgb = 0, rle8 = 1, rle4 = 2, bitfields = 3, alphaBitfields = 6 };
  static constexpr DWORD kDefaultResolution = 300;
  static constexpr WORD kSignature = 0x4D42;  // "BM"
  static constexpr DWORD kFileHeaderSize = 14;
  static constexpr DWORD kInfoHeaderSize = 40;
  static constexpr int kAccepted = 0;

  // Reads the header and moves the stream to the first pixel byte. Returns
  // kAccepted or the codec status that refuses the file: not a bitmap, a
  // form not read, or a size that `fits` (asked as soon as the size is
  // known, before anything else is read) turns down. Data ending inside the
  // header, or rows that cannot all be there, throw the end-of-file cause.
  int Read(CBitStream& stream, bool withFileHeader, const std::function<bool(LONG width, LONG height)>& fits);

  // The bytes of a row of `width` pixels of `bits` each, padded to 4.
  static ULONGLONG RowBytes(LONG width, int bits);
  // Pixels per metre across and down, each standing in for the other when
  // it is missing, and a common value when both are.
  std::array<LONG, 2> Resolution() const;

  // What Read leaves: bitCount_ is 1, 2, 4, 8, 16, 24 or 32; compression_
  // is rgb for palette indices, bitfields for every deeper pixel (masks_
  // then hold its fields), or rle8 / rle4.
  Kind kind_ = info;
  DWORD size_ = 0;
  LONG width_ = 0;
  LONG height_ = 0;
  bool topDown_ = false;
  int bitCount_ = 0;
  DWORD compression_ = rgb;
  LONG xPelsPerMeter_ = kDefaultResolution;
  LONG yPelsPerMeter_ = kDefaultResolution;
  DWORD colorsUsed_ = 0;
  std::array<DWORD, 4> masks_{};              // red, green, blue, alpha
  std::vector<std::array<BYTE, 3>> palette_;  // red, green, blue
  // Every entry grey, in a picture of palette indices: it becomes a grey picture.
  bool greyPalette_ = false;

 private:
  // The information header from its bytes (the size field included); false
  // for a size not known (1 to 11, 13 to 15) or bytes that are short.
  bool Parse(std::span<const BYTE> bytes, DWORD size);
  // Mask bytes after a 40-byte header with bit-field compression.
  DWORD TrailingMaskBytes() const;
  void ParseTrailingMasks(std::span<const BYTE> bytes);
  // The pixel format checked and put in the form Read leaves.
  bool SettlePixelFormat();
  bool ReadPalette(CBitStream& stream, DWORD entries);
};
