#pragma once
// The strings of a form set by name: token(u"Boot") gives Boot's token, the
// same one every time, and the "eng" and "uqi" packs come out with the texts
// and question codes at those tokens. Token 0 is the empty string.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

struct StringPackOptions {
  std::uint16_t type = 2;
  std::optional<std::uint32_t> stringCount;     // the count field, when it shall lie
  std::optional<std::uint32_t> languageOffset;  // likewise for the language name offset
  std::optional<std::uint32_t> firstStringOffset;
};

// A numbered text such as "Question 12", for forms of many questions.
std::u16string numberedText(const char16_t* prefix, int n);

class StringTokens {
 public:
  StringTokens();

  // The token of an "eng" text; a uqi code is recorded for the "uqi" pack.
  std::uint16_t token(const std::u16string& text, const std::u16string& uqi = u"");
  // The token of a text already added (0 when there is none).
  std::uint16_t operator[](const std::u16string& text) const;
  // A text in another language at an existing token.
  void translate(const std::u16string& language, std::uint16_t token, const std::u16string& text);

  std::vector<std::uint8_t> pack(const std::u16string& language, const StringPackOptions& options = {}) const;
  // The "eng" and the "uqi" packs.
  std::vector<std::vector<std::uint8_t>> packs() const;

 private:
  std::map<std::u16string, std::vector<std::u16string>> texts_;  // language -> strings by token
  std::map<std::u16string, std::uint16_t> byText_;
};

}  // namespace fixture
