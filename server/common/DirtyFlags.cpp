/*
 * Clears a child's dirty flags through its own clearing interface, or, when it has none, as a side
 * effect of a full save.
 */
#include "server/common/DirtyFlags.h"

#include "platform/ComPtr.h"
#include "platform/Global.h"
#include "platform/Persist.h"

namespace server_common {

HRESULT clearChildDirtyFlags(IUnknown* child) {
  if (!child) return E_POINTER;
  CComPtr<IClearDirtyFlags> clearing;
  if (SUCCEEDED(child->QueryInterface(uuidof<IClearDirtyFlags>(), reinterpret_cast<void**>(&clearing))))
    return clearing->ClearDirtyFlags();
  CComPtr<IPersistStreamInit> persist;
  HRESULT hr = child->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist));
  if (FAILED(hr)) return hr;
  CComPtr<IStream> scratch;
  // TRUE frees the memory with the stream's last reference, so the record vanishes with scratch.
  hr = CreateStreamOnHGlobal(nullptr, TRUE, &scratch);
  return FAILED(hr) ? hr : persist->Save(scratch, TRUE);
}

}  // namespace server_common
