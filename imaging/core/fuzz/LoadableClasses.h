#pragma once
// The classes an archive may name for the archive fuzz target and its seeds.
// Naming them here also keeps them, and their registration by name, in a
// program linked from the static library.

#include <array>

#include "imaging/core/ImageBufferTag.h"
#include "imaging/core/ImageCcirBuffer.h"
#include "imaging/core/ImageChannel.h"
#include "imaging/core/ImageHlsBuffer.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageObject.h"
#include "imaging/core/ImageObjectData.h"
#include "imaging/core/ImageRgbBuffer.h"

inline std::array<const CRuntimeClass*, 8> LoadableClasses() {
  return {RUNTIME_CLASS(CImageRgbBuffer),  RUNTIME_CLASS(CImageLuminanceBuffer),
          RUNTIME_CLASS(CImageHlsBuffer),  RUNTIME_CLASS(CImageCcirBuffer),
          RUNTIME_CLASS(CImageChannel),    RUNTIME_CLASS(CImageObject),
          RUNTIME_CLASS(CImageObjectData), RUNTIME_CLASS(CImageBufferTag)};
}
