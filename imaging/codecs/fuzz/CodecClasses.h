#pragma once
// The codecs the codec manager's fuzz target tries. Naming each class here
// keeps its object file, and so its registration by name, in a program linked
// from the static library; without it only the codecs the program names
// itself would run.

#include <array>

#include "imaging/codecs/ImageDibCodecProcessor.h"
#include "imaging/codecs/ImageJpegCodecProcessor.h"

inline std::array<const CRuntimeClass*, 2> CodecClasses() {
  return {RUNTIME_CLASS(CImageDibCodecProcessor), RUNTIME_CLASS(CImageJpegCodecProcessor)};
}
