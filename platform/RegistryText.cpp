#include "platform/RegistryText.h"

#include <cstdint>
#include <vector>

#include "platform/Crc32.h"
#include "platform/Registry.h"

namespace {
constexpr std::string_view kHeader = "QRNREG 2";
constexpr std::string_view kEndWord = "end";
constexpr char kHexDigits[] = "0123456789abcdef";

// ---- writing ----

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void appendUnitEscape(std::string& out, char16_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void appendQuoted(std::string& out, std::u16string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    switch (c) {
      case u'"':
        out += "\\\"";
        continue;
      case u'\\':
        out += "\\\\";
        continue;
      case u'\n':
        out += "\\n";
        continue;
      case u'\r':
        out += "\\r";
        continue;
      case u'\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
      appendUnitEscape(out, c);
    } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      appendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
      ++i;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
      appendUnitEscape(out, c);  // a lone surrogate has no UTF-8 form
    } else {
      appendUtf8(out, c);
    }
  }
  out += '"';
}

void appendHex(std::string& out, const std::vector<BYTE>& data) {
  for (BYTE b : data) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0xF];
  }
}

void appendNumber(std::string& out, std::uint64_t value, int digits) {
  out += "0x";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 0xF];
}

std::u16string unitsOf(const std::vector<BYTE>& data) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2)
    units += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  return units;
}

// One NUL-terminated text without inner NULs: the usual form of REG_SZ data.
bool asSingleText(const std::vector<BYTE>& data, std::u16string& text) {
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  text = unitsOf(data);
  if (text.back() != 0) return false;
  text.pop_back();
  return text.find(u'\0') == std::u16string::npos;
}

// NUL-terminated texts followed by one more NUL: the usual form of REG_MULTI_SZ.
bool asTextList(const std::vector<BYTE>& data, std::vector<std::u16string>& texts) {
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  std::u16string units = unitsOf(data);
  if (units.back() != 0) return false;
  units.pop_back();
  texts.clear();
  if (units.empty()) return true;
  if (units.back() != 0) return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] != 0) continue;
    if (i == start) return false;  // an empty text would end the list early
    texts.push_back(units.substr(start, i - start));
    start = i + 1;
  }
  return true;
}

std::uint64_t littleEndian(const std::vector<BYTE>& data) {
  std::uint64_t value = 0;
  for (std::size_t i = data.size(); i-- > 0;) value = value << 8 | data[i];
  return value;
}

void appendValue(std::string& out, const RegistryValue& value) {
  out += "val ";
  appendQuoted(out, value.name);
  std::u16string text;
  std::vector<std::u16string> texts;
  if ((value.type == REG_SZ || value.type == REG_EXPAND_SZ) && asSingleText(value.data, text)) {
    out += value.type == REG_SZ ? " sz " : " expand_sz ";
    appendQuoted(out, text);
  } else if (value.type == REG_MULTI_SZ && asTextList(value.data, texts)) {
    out += " multi_sz";
    for (const auto& t : texts) {
      out += ' ';
      appendQuoted(out, t);
    }
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    out += " dword ";
    appendNumber(out, littleEndian(value.data), 8);
  } else if (value.type == REG_QWORD && value.data.size() == 8) {
    out += " qword ";
    appendNumber(out, littleEndian(value.data), 16);
  } else if (value.type == REG_BINARY) {
    out += " binary ";
    appendHex(out, value.data);
  } else {
    out += " raw " + std::to_string(value.type) + ' ';
    appendHex(out, value.data);
  }
  out += '\n';
}

void appendKey(std::string& out, const RegistryKeyNode& key, std::vector<std::u16string_view>& path) {
  path.push_back(key.name);
  out += "key";
  for (auto name : path) {
    out += ' ';
    appendQuoted(out, name);
  }
  out += '\n';
  for (const auto& value : key.values) appendValue(out, value);
  for (const auto& sub : key.subkeys) appendKey(out, *sub, path);
  path.pop_back();
}

// ---- reading ----

class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  bool atEnd() {
    skipSpaces();
    return pos_ == line_.size();
  }

  bool word(std::string_view& out) {
    skipSpaces();
    const std::size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t') ++pos_;
    out = line_.substr(start, pos_ - start);
    return !out.empty();
  }

  bool quoted(std::u16string& out) {
    skipSpaces();
    if (pos_ >= line_.size() || line_[pos_] != '"') return false;
    ++pos_;
    out.clear();
    while (pos_ < line_.size()) {
      const char c = line_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        if (!escape(out)) return false;
      } else if (!utf8(out)) {
        return false;
      }
    }
    return false;  // no closing quote
  }

 private:
  void skipSpaces() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
  }

  bool escape(std::u16string& out) {
    if (pos_ + 1 >= line_.size()) return false;
    const char e = line_[pos_ + 1];
    pos_ += 2;
    switch (e) {
      case '\\':
        out += u'\\';
        return true;
      case '"':
        out += u'"';
        return true;
      case 'n':
        out += u'\n';
        return true;
      case 'r':
        out += u'\r';
        return true;
      case 't':
        out += u'\t';
        return true;
      case 'u': {
        if (pos_ + 4 > line_.size()) return false;
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
          const int d = hexValue(line_[pos_ + i]);
          if (d < 0) return false;
          unit = static_cast<char16_t>(unit << 4 | d);
        }
        pos_ += 4;
        out += unit;
        return true;
      }
      default:
        return false;
    }
  }

  // One UTF-8 sequence (strict: no overlong forms, no surrogates).
  bool utf8(std::u16string& out) {
    const auto lead = static_cast<unsigned char>(line_[pos_]);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++pos_;
      return true;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
    } else {
      return false;
    }
    if (pos_ + length > line_.size()) return false;
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(line_[pos_ + i]);
      if ((next & 0xC0) != 0x80) return false;
      cp = cp << 6 | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    pos_ += length;
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    return true;
  }

 public:
  static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

bool parseHex(std::string_view text, std::vector<BYTE>& out) {
  if (text.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = LineReader::hexValue(text[i]);
    const int lo = LineReader::hexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<BYTE>(hi << 4 | lo));
  }
  return true;
}

bool parseNumber(std::string_view text, int maxDigits, std::vector<BYTE>& out, int bytes) {
  if (text.size() < 3 || text.size() > static_cast<std::size_t>(maxDigits) + 2 || text[0] != '0' ||
      (text[1] != 'x' && text[1] != 'X'))
    return false;
  std::uint64_t value = 0;
  for (char c : text.substr(2)) {
    const int d = LineReader::hexValue(c);
    if (d < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(d);
  }
  out.clear();
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
  return true;
}

void appendUnits(std::vector<BYTE>& out, std::u16string_view text) {
  for (char16_t c : text) {
    out.push_back(static_cast<BYTE>(c));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
}

bool parseTypeNumber(std::string_view text, DWORD& type) {
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFu) return false;
  type = static_cast<DWORD>(value);
  return true;
}

bool parseValue(LineReader& reader, RegistryValue& value) {
  std::string_view kind;
  if (!reader.quoted(value.name) || !reader.word(kind)) return false;
  std::string_view word;
  std::u16string text;
  value.data.clear();
  if (kind == "sz" || kind == "expand_sz") {
    value.type = kind == "sz" ? REG_SZ : REG_EXPAND_SZ;
    if (!reader.quoted(text)) return false;
    appendUnits(value.data, text);
  } else if (kind == "multi_sz") {
    value.type = REG_MULTI_SZ;
    while (!reader.atEnd()) {
      if (!reader.quoted(text)) return false;
      appendUnits(value.data, text);
    }
    value.data.push_back(0);
    value.data.push_back(0);
  } else if (kind == "dword") {
    value.type = REG_DWORD;
    if (!reader.word(word) || !parseNumber(word, 8, value.data, 4)) return false;
  } else if (kind == "qword") {
    value.type = REG_QWORD;
    if (!reader.word(word) || !parseNumber(word, 16, value.data, 8)) return false;
  } else if (kind == "binary" || kind == "raw") {
    value.type = REG_BINARY;
    if (kind == "raw" && (!reader.word(word) || !parseTypeNumber(word, value.type))) return false;
    if (!reader.atEnd() && (!reader.word(word) || !parseHex(word, value.data))) return false;
  } else {
    return false;
  }
  return reader.atEnd();
}
// What the end line counts: the bytes of the lines before it, each ended by one LF.
struct TextDigest {
  std::uint64_t bytes = 0;
  std::uint32_t crc = 0;

  void addLine(std::string_view line) {
    crc = crc32("\n", crc32(line, crc));
    bytes += line.size() + 1;
  }
};

// Cuts the next line off `text`, without its LF or CR LF; false when no whole
// line is left (nothing, or a last line without its line end).
bool nextLine(std::string_view& text, std::string_view& line) {
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return false;
  line = text.substr(0, end);
  text.remove_prefix(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

std::string endLineFor(const TextDigest& digest) {
  std::string line(kEndWord);
  line += ' ' + std::to_string(digest.bytes) + ' ';
  appendNumber(line, digest.crc, 8);
  line += '\n';
  return line;
}

bool parseDecimal(std::string_view text, std::uint64_t& value) {
  if (text.empty() || text.size() > 19) return false;  // 19 digits cannot overflow 64 bits
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

// The rest of an end line after its keyword matches what came before it.
bool endLineMatches(LineReader& reader, const TextDigest& digest) {
  std::string_view word;
  std::uint64_t bytes = 0;
  std::vector<BYTE> crc;
  if (!reader.word(word) || !parseDecimal(word, bytes) || !reader.word(word) || word.size() != 10 ||
      !parseNumber(word, 8, crc, 4) || !reader.atEnd())
    return false;
  return bytes == digest.bytes && littleEndian(crc) == digest.crc;
}
}  // namespace

std::string RegistryToText(const RegistryKeyNode& root) {
  std::string out(kHeader);
  out += '\n';
  std::vector<std::u16string_view> path;
  for (const auto& key : root.subkeys) appendKey(out, *key, path);
  return RegistryWithEndLine(out);
}

std::string RegistryWithEndLine(std::string_view text) {
  TextDigest digest;
  std::string_view rest = text, line;
  while (nextLine(rest, line)) digest.addLine(line);
  return std::string(text) + endLineFor(digest);
}

std::unique_ptr<RegistryKeyNode> RegistryFromText(std::string_view text) {
  auto root = std::make_unique<RegistryKeyNode>();
  RegistryKeyNode* current = nullptr;
  bool headerSeen = false;
  TextDigest digest;
  std::string_view line;
  while (nextLine(text, line)) {
    LineReader reader(line);
    std::string_view keyword;
    reader.word(keyword);
    if (keyword == kEndWord) {
      // Nothing may follow the end line, not even an empty line.
      if (!headerSeen || !endLineMatches(reader, digest) || !text.empty()) return nullptr;
      return root;
    }
    digest.addLine(line);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
    if (!headerSeen) {
      if (line != kHeader) return nullptr;
      headerSeen = true;
      continue;
    }
    if (keyword == "key") {
      current = root.get();
      std::u16string name;
      int depth = -1;  // the first name is the root key's
      do {
        if (!reader.quoted(name) || ++depth > kRegistryMaxKeyDepth) return nullptr;
        current = &current->CreateSubkey(name);
      } while (!reader.atEnd());
    } else if (keyword == "val") {
      RegistryValue value;
      if (!current || !parseValue(reader, value)) return nullptr;
      current->SetValue(value.name, value.type, std::move(value.data));
    } else {
      return nullptr;
    }
  }
  return nullptr;  // cut before its end line
}
