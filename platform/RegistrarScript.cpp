#include "platform/RegistrarScript.h"

#include <algorithm>
#include <cstdint>

#include "platform/RegistryTree.h"
#include "platform/TextCodec.h"

namespace {
struct Token {
  std::string text;
  bool quoted = false;
};

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Replaces %NAME% and %%; false for an unknown name or a lone percent sign.
bool substitute(std::string& text, const RegistrarReplacements& replacements) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const std::size_t end = text.find('%', i + 1);
    if (end == std::string::npos) return false;
    const std::string_view name(text.data() + i + 1, end - i - 1);
    if (name.empty()) {
      out += '%';
    } else {
      const auto it = std::find_if(replacements.begin(), replacements.end(),
                                   [&](const auto& r) { return equalsNoCase(r.first, name); });
      if (it == replacements.end()) return false;
      out += it->second;
    }
    i = end;
  }
  text = std::move(out);
  return true;
}

bool tokenise(std::string_view script, const RegistrarReplacements& replacements,
              std::vector<Token>& tokens) {
  std::size_t i = 0;
  while (i < script.size()) {
    if (isSpace(script[i])) {
      ++i;
      continue;
    }
    if (script[i] == '#') {
      while (i < script.size() && script[i] != '\n') ++i;
      continue;
    }
    Token token;
    if (script[i] == '\'') {
      token.quoted = true;
      for (++i;; ++i) {
        if (i >= script.size()) return false;  // no closing quote
        if (script[i] != '\'') {
          token.text += script[i];
        } else if (i + 1 < script.size() && script[i + 1] == '\'') {
          token.text += '\'';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      while (i < script.size() && !isSpace(script[i]) && script[i] != '\'') token.text += script[i++];
    }
    if (!substitute(token.text, replacements)) return false;
    tokens.push_back(std::move(token));
  }
  return true;
}

std::vector<BYTE> textBytes(std::string_view utf8) {
  std::vector<BYTE> bytes;
  for (char16_t c : utf8ToUtf16(utf8)) {
    bytes.push_back(static_cast<BYTE>(c));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

bool parseNumber(std::string_view text, DWORD& value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  std::uint64_t number = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0) return false;
    number = number * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (number > 0xFFFFFFFFu) return false;
  }
  value = static_cast<DWORD>(number);
  return true;
}

bool parseHexBytes(std::string_view text, std::vector<BYTE>& bytes) {
  if (text.size() % 2 != 0) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes.push_back(static_cast<BYTE>(hi << 4 | lo));
  }
  return true;
}

constexpr int kMaxKeyDepth = kRegistryMaxKeyDepth;

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  std::optional<std::vector<RegistrarRoot>> Script() {
    std::vector<RegistrarRoot> roots;
    while (pos_ < tokens_.size()) {
      RegistrarRoot root;
      if (!RootKey(root.root) || !Punctuation("{") || !KeyList(root.keys, 1)) return std::nullopt;
      roots.push_back(std::move(root));
    }
    return roots;
  }

 private:
  const Token* Peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }

  bool IsPunctuation(std::string_view p) const {
    const Token* t = Peek();
    return t && !t->quoted && t->text == p;
  }
  bool IsKeyword(std::string_view k) const {
    const Token* t = Peek();
    return t && !t->quoted && equalsNoCase(t->text, k);
  }
  bool Punctuation(std::string_view p) {
    if (!IsPunctuation(p)) return false;
    ++pos_;
    return true;
  }

  bool RootKey(HKEY& root) {
    static const std::pair<const char*, HKEY> kRoots[] = {
        {"HKCR", HKEY_CLASSES_ROOT},  {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKCU", HKEY_CURRENT_USER},  {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKLM", HKEY_LOCAL_MACHINE}, {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKU", HKEY_USERS},          {"HKEY_USERS", HKEY_USERS},
    };
    for (const auto& [name, handle] : kRoots) {
      if (IsKeyword(name)) {
        root = handle;
        ++pos_;
        return true;
      }
    }
    return false;
  }

  // A name: any word but the punctuation.
  bool Name(std::u16string& name) {
    const Token* t = Peek();
    if (!t || t->text.empty() || (!t->quoted && (t->text == "{" || t->text == "}" || t->text == "=")))
      return false;
    name = utf8ToUtf16(t->text);
    ++pos_;
    return true;
  }

  bool Data(RegistrarData& data) {
    const Token* type = Peek();
    if (!type || type->quoted) return false;
    const std::string letter = type->text;
    ++pos_;
    const Token* value = Peek();
    if (!value || (!value->quoted && (value->text == "{" || value->text == "}" || value->text == "=")))
      return false;
    ++pos_;
    data.bytes.clear();
    if (equalsNoCase(letter, "s") || equalsNoCase(letter, "e")) {
      data.type = equalsNoCase(letter, "s") ? REG_SZ : REG_EXPAND_SZ;
      data.bytes = textBytes(value->text);
      return true;
    }
    if (equalsNoCase(letter, "d")) {
      DWORD number = 0;
      if (!parseNumber(value->text, number)) return false;
      data.type = REG_DWORD;
      for (int i = 0; i < 4; ++i) data.bytes.push_back(static_cast<BYTE>(number >> (8 * i)));
      return true;
    }
    if (equalsNoCase(letter, "b")) {
      data.type = REG_BINARY;
      return parseHexBytes(value->text, data.bytes);
    }
    return false;
  }

  // The keys of one block, `depth` levels below the root key.
  bool KeyList(std::vector<RegistrarKey>& keys, int depth) {
    while (!Punctuation("}")) {
      if (!Peek()) return false;  // the block is not closed
      if (IsKeyword("val")) {
        ++pos_;
        if (!inKey_) return false;  // a value belongs to a key
        std::pair<std::u16string, RegistrarData> value;
        if (!Name(value.first) || !Punctuation("=") || !Data(value.second)) return false;
        currentValues_->push_back(std::move(value));
        continue;
      }
      if (depth > kMaxKeyDepth) return false;
      RegistrarKey key;
      if (IsKeyword("ForceRemove"))
        key.flag = RegistrarKey::Flag::ForceRemove;
      else if (IsKeyword("NoRemove"))
        key.flag = RegistrarKey::Flag::NoRemove;
      else if (IsKeyword("Delete"))
        key.flag = RegistrarKey::Flag::Delete;
      if (key.flag != RegistrarKey::Flag::None) ++pos_;
      if (!Name(key.name)) return false;
      if (Punctuation("=")) {
        key.defaultValue.emplace();
        if (!Data(*key.defaultValue)) return false;
      }
      if (Punctuation("{")) {
        auto* outerValues = currentValues_;
        const bool outerInKey = inKey_;
        currentValues_ = &key.values;
        inKey_ = true;
        const bool ok = KeyList(key.subkeys, depth + 1);
        currentValues_ = outerValues;
        inKey_ = outerInKey;
        if (!ok) return false;
      }
      keys.push_back(std::move(key));
    }
    return true;
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  // The values of the key whose block is being read.
  std::vector<std::pair<std::u16string, RegistrarData>>* currentValues_ = nullptr;
  bool inKey_ = false;
};
}  // namespace

std::optional<std::vector<RegistrarRoot>> ParseRegistrarScript(std::string_view script,
                                                               const RegistrarReplacements& replacements) {
  std::vector<Token> tokens;
  if (!tokenise(script, replacements, tokens)) return std::nullopt;
  return Parser(std::move(tokens)).Script();
}
