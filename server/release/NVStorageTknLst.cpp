#include "server/release/NVStorageTknLst.h"

HRESULT CNVStorageTknLst::Read(ByteCursor& in) {
  return ReadCountedList(in, tokens_, [](ByteCursor& c, Token& t) {
    bool ok = c.u32le(t.a) && c.u16le(t.b) && c.u32le(t.c);
    for (auto& d : t.d) ok = ok && c.u16le(d);
    for (auto& e : t.e) ok = ok && c.u32le(e);
    return ok;
  });
}
