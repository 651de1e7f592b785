#pragma once
// Reads and writes Windows bitmap files. Reading accepts every header version
// (core, OS/2 2.x, info with or without mask fields, V4, V5), 1, 2, 4, 8, 15,
// 16, 24 and 32 bits per pixel, bit-field masks and both run-length codings;
// writing produces uncompressed bottom-up files with a 40-byte info header.
//
// Options: bit 0 (kNoFileHeader) the file has no 14-byte file header; bit 4
// (kNoInfoHeader) the writer omits the info header and the palette.
// Pictures above 16384 pixels a side or 64 megapixels are refused (status 2)
// before anything is allocated; truncated data fails with status 3 and the
// end-of-file cause.

#include "imaging/core/BitStream.h"
#include "imaging/core/ImageCodecProcessor.h"

class CImageDibCodecProcessor : public CImageCodecProcessor {
  QRN_DECLARE_DYNAMIC(CImageDibCodecProcessor)

 public:
  static constexpr DWORD kNoFileHeader = 0x01;
  static constexpr DWORD kNoInfoHeader = 0x10;
  enum ModeId : DWORD { trueColors = 1, colors256 = 2, colors16 = 3, grey256 = 4, grey16 = 5 };

  CImageDibCodecProcessor();
  ~CImageDibCodecProcessor() override;

  std::u16string GetName() const override { return u"Bitmap"; }
  std::u16string GetExtensions() const override { return u"*.bmp"; }
  std::u16string GetDefaultExtension() const override { return u"bmp"; }
  int Decode() override;
  int Encode() override;

 private:
  int Refuse(int status);
  // Runs one decode or encode over the codec's file, giving no read-ahead
  // back when it fails.
  template <class Coding>
  int OverStream(Coding coding);
  int DecodeFrom(CBitStream& stream);
  void StatusForRow(LONG row, LONG height);
};
