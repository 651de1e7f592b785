#pragma once
// Clearing the dirty flags that a save asked to clear would clear, without
// writing a record: a workspace file is written with the flags kept, and they
// are cleared only once the file is in place.

#include "platform/Unknown.h"

struct IClearDirtyFlags : IUnknown {
  QRN_INTERFACE_IID("{33479D63-1A9E-45B6-8132-072B8818037A}");
  // Clears the flags that Save(stream, TRUE) clears, of this object and of the
  // child records it writes, and fails where that save fails for a missing
  // child or a tree nested too deep.
  virtual HRESULT ClearDirtyFlags() = 0;
};

namespace server_common {

// The child's ClearDirtyFlags; E_POINTER for none. An object of another make
// is saved with fClearDirty into a stream that is then dropped: only its own
// save knows which of its flags it clears.
HRESULT clearChildDirtyFlags(IUnknown* child);

}  // namespace server_common
