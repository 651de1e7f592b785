#include "imaging/core/BufferBytePlanes.h"

#include "imaging/core/FastPaths.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"

namespace imaging {

std::array<const BYTE*, 3> RgbBytePlanes(const CImageBuffer& buffer) {
  if (!FastPathsEnabled()) return {};
  const CRuntimeClass* kind = buffer.GetRuntimeClass();
  std::array<int, 3> slots{};
  if (kind == RUNTIME_CLASS(CImageRgbBuffer))
    slots = {6, 7, 8};
  else if (kind == RUNTIME_CLASS(CImageLuminanceBuffer))
    slots = {3, 3, 3};
  else
    return {};
  std::array<const BYTE*, 3> planes{};
  for (std::size_t i = 0; i < planes.size(); ++i) {
    CImageChannel* channel = buffer.GetChannel(slots[i]);
    if (!channel || !channel->IsWholeBytePlane()) return {};
    BYTE* block = nullptr;
    ULONGLONG offset = 0;
    channel->GetTile(0, block, offset, -1);
    planes[i] = block + offset;
  }
  return planes;
}

}  // namespace imaging
