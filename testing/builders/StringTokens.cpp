#include "testing/builders/StringTokens.h"

#include "platform/ByteCursor.h"

namespace fixture {

std::u16string numberedText(const char16_t* prefix, int n) {
  std::u16string text(prefix);
  for (char c : std::to_string(n)) text += static_cast<char16_t>(c);
  return text;
}

StringTokens::StringTokens() {
  texts_[u"eng"].push_back(u"");
  texts_[u"uqi"].push_back(u"");
}

std::uint16_t StringTokens::token(const std::u16string& text, const std::u16string& uqi) {
  const auto found = byText_.find(text);
  if (found != byText_.end() && uqi.empty()) return found->second;
  auto& eng = texts_[u"eng"];
  const auto token = static_cast<std::uint16_t>(eng.size());
  eng.push_back(text);
  for (auto& [language, strings] : texts_)
    if (language != u"eng") strings.resize(eng.size());
  texts_[u"uqi"][token] = uqi;
  byText_.emplace(text, token);
  return token;
}

std::uint16_t StringTokens::operator[](const std::u16string& text) const {
  const auto found = byText_.find(text);
  return found == byText_.end() ? 0 : found->second;
}

void StringTokens::translate(const std::u16string& language, std::uint16_t token,
                             const std::u16string& text) {
  auto& strings = texts_[language];
  strings.resize(std::max<std::size_t>(strings.size(), texts_[u"eng"].size()));
  strings.at(token) = text;
}

std::vector<std::uint8_t> StringTokens::pack(const std::u16string& language,
                                             const StringPackOptions& options) const {
  const std::vector<std::u16string> none;
  const auto found = texts_.find(language);
  const auto& strings = found == texts_.end() ? none : found->second;
  const std::size_t count = strings.size();
  // Layout: head, offsets, language name, printable name, strings.
  const std::uint32_t nameAt = static_cast<std::uint32_t>(22 + 4 * count);
  const std::uint32_t printableAt = nameAt + static_cast<std::uint32_t>(2 * (language.size() + 1));
  std::uint32_t at = printableAt + static_cast<std::uint32_t>(2 * (language.size() + 1));
  ByteWriter body;
  std::vector<std::uint32_t> offsets;
  for (const auto& text : strings) {
    offsets.push_back(at);
    body.utf16z(text);
    at += static_cast<std::uint32_t>(2 * (text.size() + 1));
  }
  if (options.firstStringOffset && !offsets.empty()) offsets[0] = *options.firstStringOffset;
  ByteWriter w;
  w.u32le(at).u16le(options.type).u32le(options.languageOffset.value_or(nameAt)).u32le(printableAt);
  w.u32le(options.stringCount.value_or(static_cast<std::uint32_t>(count))).u32le(0);
  for (const auto offset : offsets) w.u32le(offset);
  w.utf16z(language).utf16z(language).bytes(body.data());
  return w.data();
}

std::vector<std::vector<std::uint8_t>> StringTokens::packs() const { return {pack(u"eng"), pack(u"uqi")}; }

}  // namespace fixture
