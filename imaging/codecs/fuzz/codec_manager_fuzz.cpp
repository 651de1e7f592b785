// libFuzzer target: the codec manager trying every codec (CodecClasses.h) on
// arbitrary bytes, with the logo editor's largest picture (1024 x 768). Start-up fails when a codec is not
// registered by name, so a codec the linker dropped cannot go unnoticed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "CodecClasses.h"
#include "imaging/codecs/ImageCodecManager.h"
#include "imaging/core/MemFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const CRuntimeClass* codec : CodecClasses()) {
    if (CRuntimeClass::FromName(codec->m_lpszClassName) != codec) {
      std::fprintf(stderr, "codec_manager_fuzz: the codec %s is not registered\n", codec->m_lpszClassName);
      std::exit(1);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CMemFile file(std::span<const std::uint8_t>(data, size));
  CImageCodecManager manager;
  for (const CRuntimeClass* codec : CodecClasses()) manager.RegisterCodec(codec);
  manager.SetLargestPicture(1024, 768);
  manager.SetFile(&file);
  const int result = manager.Process();
  if (result != 0 && result != 2) __builtin_trap();
  return 0;
}
