#include "server/release/NVStorageTknLst.h"

HRESULT CNVStorageTknLst::Read(ByteCursor& in) {
  const HRESULT hr = ReadWords(in);
  if (FAILED(hr)) return hr;
  DWORD count = 0;
  if (!in.u32le(count)) return E_FAIL;
  for (DWORD i = 0; i < count; ++i) {
    Token t;
    bool ok = in.u32le(t.a) && in.u16le(t.b) && in.u32le(t.c);
    for (auto& d : t.d) ok = ok && in.u16le(d);
    for (auto& e : t.e) ok = ok && in.u32le(e);
    if (!ok) return E_FAIL;
    tokens_.push_back(t);
  }
  return S_OK;
}
