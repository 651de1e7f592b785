#include "server/release/BIOSLanguageInfo.h"

#include "server/release/LegacyText.h"

HRESULT CBIOSLanguageInfo::Read(ByteCursor& in) {
  const HRESULT hr = ReadWords(in);
  if (FAILED(hr)) return hr;
  DWORD count = 0;
  if (!in.u32le(count)) return E_FAIL;
  for (DWORD i = 0; i < count; ++i) {
    Language language;
    DWORD texts = 0;
    if (!readLegacyString(in, language.name) || !in.u32le(texts)) return E_FAIL;
    for (DWORD t = 0; t < texts; ++t) {
      std::u16string text;
      if (!readLegacyString(in, text)) return E_FAIL;
      language.texts.push_back(std::move(text));
    }
    languages_.push_back(std::move(language));
  }
  return S_OK;
}
