/*
 * Reads a build-identity section in file order: what ReadWords takes, four words, five strings,
 * two 32-bit values and a counted list of three-string entries. One flag runs through the reads,
 * so the first failure stops the later ones. The date is rewritten only once everything has been
 * read.
 */
#include "server/release/AboutBIOSBuild.h"

#include <string>

#include "server/release/LegacyText.h"

namespace {
int twoDigits(const std::u16string& text, std::size_t at) {
  const char16_t a = text[at], b = text[at + 1];
  if (a < u'0' || a > u'9' || b < u'0' || b > u'9') return -1;
  return (a - u'0') * 10 + (b - u'0');
}
}  // namespace

std::u16string CAboutBIOSBuild::ReformatBuildDate(const std::u16string& text) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // twoDigits reads two characters without a bounds check, so the length test must come first.
  // "070805" plus any four characters gives "5 Aug 2007".
  if (text.size() != 10) return text;
  const int year = twoDigits(text, 0), month = twoDigits(text, 2), day = twoDigits(text, 4);
  if (year < 0 || day < 0 || month < 1 || month > 12) return text;
  // The century turns at 70: 70 gives 1970, 69 gives 2069.
  const std::string out = std::to_string(day) + " " + kMonths[month - 1] + " " +
                          std::to_string(year >= 70 ? 1900 + year : 2000 + year);
  return std::u16string(out.begin(), out.end());
}

HRESULT CAboutBIOSBuild::Read(ByteCursor& in) {
  const HRESULT hr = ReadWords(in);
  if (FAILED(hr)) return hr;
  bool ok = true;
  for (auto& word : words_) ok = ok && in.u16le(word);
  ok = ok && readLegacyString(in, text1_) && readLegacyString(in, buildDate_) &&
       readLegacyString(in, biosVersion_) && readLegacyString(in, biosId_) && readLegacyString(in, text5_);
  DWORD count = 0;
  ok = ok && in.u32le(valueA_) && in.u32le(valueB_) && in.u32le(count);
  for (DWORD i = 0; ok && i < count; ++i) {
    Entry entry;
    ok = readLegacyString(in, entry.first) && readLegacyString(in, entry.second) &&
         readLegacyString(in, entry.third);
    if (ok) entries_.push_back(std::move(entry));
  }
  if (!ok) return E_FAIL;
  buildDate_ = ReformatBuildDate(buildDate_);
  return S_OK;
}
