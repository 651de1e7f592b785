#include "server/release/SplashBIOSInfo.h"

#include "server/release/LegacyText.h"

HRESULT CSplashBIOSInfo::Read(ByteCursor& in) {
  const HRESULT hr = ReadWords(in);
  if (FAILED(hr)) return hr;
  bool ok = true;
  for (auto& value : values_) ok = ok && in.u32le(value);
  return ok && readLegacyString(in, text1_) && readLegacyString(in, text2_) ? S_OK : E_FAIL;
}
