/*
 * Reads two 32-bit checksums after ReadWords, without comparing them to anything.
 */
#include "server/release/EOFChecksum.h"

HRESULT CEOFChecksum::Read(ByteCursor& in) {
  const HRESULT hr = ReadWords(in);
  if (FAILED(hr)) return hr;
  return in.u32le(checksum1_) && in.u32le(checksum2_) ? S_OK : E_FAIL;
}
