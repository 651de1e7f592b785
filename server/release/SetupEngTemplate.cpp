#include "server/release/SetupEngTemplate.h"

HRESULT CSetupEngTemplate::Read(ByteCursor& in) {
  const HRESULT hr = ReadWords(in);
  if (FAILED(hr)) return hr;
  DWORD count = 0;
  if (!in.u32le(count)) return E_FAIL;
  for (DWORD i = 0; i < count; ++i) {
    Template t;
    DWORD entries = 0;
    if (!in.u32le(t.id) || !in.u32le(entries)) return E_FAIL;
    for (DWORD n = 0; n < entries; ++n) {
      Entry e;
      bool ok = in.u32le(e.a);
      for (auto& b : e.b) ok = ok && in.u16le(b);
      for (auto& c : e.c) ok = ok && in.u32le(c);
      if (!ok) return E_FAIL;
      t.entries.push_back(e);
    }
    if (!in.u32le(t.trailer)) return E_FAIL;
    templates_.push_back(std::move(t));
  }
  return S_OK;
}
