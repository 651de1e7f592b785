/*
 * Reads a counted list of languages, each a name, a 32-bit count and that many strings; a failed
 * read makes the callback return false.
 */
#include "server/release/BIOSLanguageInfo.h"

#include "server/release/LegacyText.h"

HRESULT CBIOSLanguageInfo::Read(ByteCursor& in) {
  return ReadCountedList(in, languages_, [](ByteCursor& c, Language& language) {
    DWORD texts = 0;
    if (!readLegacyString(c, language.name) || !c.u32le(texts)) return false;
    for (DWORD t = 0; t < texts; ++t) {
      std::u16string text;
      if (!readLegacyString(c, text)) return false;
      language.texts.push_back(std::move(text));
    }
    return true;
  });
}
