#include "server/release/SetupEngTemplate.h"

HRESULT CSetupEngTemplate::Read(ByteCursor& in) {
  return ReadCountedList(in, templates_, [](ByteCursor& c, Template& t) {
    DWORD entries = 0;
    if (!c.u32le(t.id) || !c.u32le(entries)) return false;
    for (DWORD n = 0; n < entries; ++n) {
      Entry e;
      bool ok = c.u32le(e.a);
      for (auto& b : e.b) ok = ok && c.u16le(b);
      for (auto& w : e.c) ok = ok && c.u32le(w);
      if (!ok) return false;
      t.entries.push_back(e);
    }
    return c.u32le(t.trailer);
  });
}
