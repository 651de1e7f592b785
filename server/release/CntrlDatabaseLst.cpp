/*
 * Reads the control records into controls_, each through readControl, field by field in file
 * order.
 */
#include "server/release/CntrlDatabaseLst.h"

namespace {
bool readControl(ByteCursor& in, CCntrlDatabaseLst::Control& c) {
  bool ok = in.u32le(c.id) && in.u16le(c.a) && in.u16le(c.kind) && in.u16le(c.b) && in.u16le(c.c);
  for (auto& v : c.values) ok = ok && in.u32le(v);
  ok = ok && in.u16le(c.flags) && in.u16le(c.d) && in.u16le(c.e) && in.u16le(c.f);
  // Kind 2 fills groups[1], kind 3 groups[2], any other kind groups[0]; the other two groups stay
  // zero.
  auto& group = c.groups[c.kind == 2 ? 1 : c.kind == 3 ? 2 : 0];
  for (auto& w : group) ok = ok && in.u16le(w);
  for (auto& w : c.g) ok = ok && in.u16le(w);
  ok = ok && in.u16le(c.pairCount);
  // Without flag bit 1 no pairs are read, though pairCount keeps the file's number.
  if (ok && (c.flags & 0x0002) && c.pairCount != 0) {
    for (WORD p = 0; ok && p < c.pairCount; ++p) {
      std::pair<WORD, WORD> pair;
      ok = in.u16le(pair.first) && in.u16le(pair.second);
      if (ok) c.pairs.push_back(pair);
    }
  }
  return ok;
}
}  // namespace

HRESULT CCntrlDatabaseLst::Read(ByteCursor& in) { return ReadCountedList(in, controls_, readControl); }
