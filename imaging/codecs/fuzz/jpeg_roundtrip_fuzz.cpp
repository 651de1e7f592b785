// libFuzzer target: a picture made from the input is encoded and decoded
// again; the round trip must succeed with the same size.

#include <cstddef>
#include <cstdint>

#include "imaging/codecs/ImageJpegCodecProcessor.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/ImageScan.h"
#include "imaging/core/MemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int width = 1 + data[0] % 64, height = 1 + data[1] % 64;
  const bool grey = data[2] & 1;
  const DWORD mode = 1 + (data[2] >> 1) % 3;
  std::unique_ptr<CImageBuffer> buffer;
  if (grey)
    buffer = std::make_unique<CImageLuminanceBuffer>();
  else
    buffer = std::make_unique<CImageRgbBuffer>();
  buffer->Create(width, height, 1);
  auto scan = buffer->CreateScan();
  std::size_t i = 3;
  const auto next = [&] { return static_cast<DWORD>(size > 3 ? data[3 + (i++ % (size - 3))] : 0) << 24; };
  for (int y = 0; y < height; ++y) {
    scan->MoveTo(0, y);
    for (int x = 0; x < width; ++x) {
      scan->WriteRGB(next(), next(), next());
      scan->NextX();
    }
  }
  CMemFile file;
  CImageJpegCodecProcessor encoder;
  encoder.SetFile(&file);
  encoder.SelectMode(mode);
  encoder.AddInput(buffer.get());
  if (encoder.Process() != 0) __builtin_trap();
  file.SeekToBegin();
  CImageJpegCodecProcessor decoder;
  decoder.SetFile(&file);
  if (decoder.Process() != 0) __builtin_trap();
  auto* decoded = decoder.GetOutputAs<CImageBuffer>(0);
  if (!decoded || decoded->GetWidth() != width || decoded->GetHeight() != height) __builtin_trap();
  return 0;
}
