#include "server/release/PortableCMOS.h"

#include "server/release/LegacyText.h"

HRESULT CPortableCMOS::Read(ByteCursor& in) {
  const HRESULT hr = ReadWords(in);
  if (FAILED(hr)) return hr;
  DWORD count = 0;
  if (!in.u32le(count)) return E_FAIL;
  for (DWORD i = 0; i < count; ++i) {
    Item item;
    if (!readLegacyString(in, item.name) || !in.u16le(item.value)) return E_FAIL;
    items_.push_back(std::move(item));
  }
  return S_OK;
}
