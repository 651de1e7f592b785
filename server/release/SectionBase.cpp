#include "server/release/SectionBase.h"

#include "server/typelib/ServerErrors.h"

HRESULT CSectionBase::ReadWords(ByteCursor& in) {
  if (!in.u32le(word1_) || !in.u32le(word2_)) return E_FAIL;
  return (word2_ & 0xFFFF) == 0 ? S_OK : QRN_E_LEGACY_MAP_SECTION;
}
