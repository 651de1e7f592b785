#include "gui/common/ProfileText.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/TextCodec.h"

namespace qrn::gui {
namespace {

constexpr std::u16string_view kGeneral = u"General";
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view trimmed(std::u16string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// %XX and %UXXXX are the character of that code, '\' a '/'.
std::u16string unescapedKey(std::u16string_view key) {
  std::u16string result;
  for (std::size_t i = 0; i < key.size();) {
    const char16_t c = key[i];
    if (c == u'\\') {
      result += u'/';
      ++i;
      continue;
    }
    const bool wide = c == u'%' && i + 1 < key.size() && key[i + 1] == u'U';
    const std::size_t first = i + (wide ? 2 : 1), digits = wide ? 4 : 2;
    char16_t code = 0;
    bool escaped = c == u'%' && first + digits <= key.size();
    for (std::size_t d = 0; escaped && d < digits; ++d) {
      const int value = hexValue(key[first + d]);
      escaped = value >= 0;
      code = static_cast<char16_t>(code * 16 + value);
    }
    if (!escaped) {
      result += c;
      ++i;
      continue;
    }
    result += code;
    i = first + digits;
  }
  return result;
}

// The escapes that stand for one character: the letter after the '\' and
// the character. The writer writes the first nine (the controls, '"' and
// '\'); the reader also takes the others, as QSettings does.
struct NamedEscape {
  char16_t letter, character;
};
constexpr NamedEscape kNamedEscapes[] = {
    {u'a', u'\a'}, {u'b', u'\b'},  {u'f', u'\f'}, {u'n', u'\n'},  {u'r', u'\r'}, {u't', u'\t'}, {u'v', u'\v'},
    {u'"', u'"'},  {u'\\', u'\\'}, {u'?', u'?'},  {u'\'', u'\''}, {u';', u';'},  {u',', u','},
};
constexpr std::size_t kWrittenEscapes = 9;

// The character `letter` stands for after a '\'; 0 when it is no such escape.
char16_t namedEscape(char16_t letter) {
  for (const NamedEscape& escape : kNamedEscapes)
    if (escape.letter == letter) return escape.character;
  return 0;
}

// The letter that stands for `c` after a '\' when the writer escapes it so; 0 when it does not.
char16_t escapeLetterOf(char16_t c) {
  for (std::size_t i = 0; i < kWrittenEscapes; ++i)
    if (kNamedEscapes[i].character == c) return kNamedEscapes[i].letter;
  return 0;
}

// A value's escapes undone and its quotes taken away; unquoted spaces at its
// end go, as they do at its start.
std::u16string unescapedValue(std::u16string_view text) {
  std::u16string result;
  std::size_t kept = 0;  // what escapes and quotes made stays whatever follows
  bool quoted = false, anyQuote = false;
  for (std::size_t i = 0; i < text.size();) {
    const char16_t c = text[i++];
    if (c == u'"') {
      quoted = !quoted;
      anyQuote = true;
      if (!quoted)
        while (i < text.size() && isSpace(text[i])) ++i;
      kept = result.size();
      continue;
    }
    if (c != u'\\') {
      result += c;
      if (quoted) kept = result.size();
      continue;
    }
    if (i >= text.size()) break;
    const char16_t escape = text[i++];
    if (const char16_t named = namedEscape(escape)) {
      result += named;
    } else if ((escape == u'x' && i < text.size() && hexValue(text[i]) >= 0) ||
               (escape >= u'0' && escape <= u'7')) {
      // As many digits as follow make one code: a writer escapes a digit after such a code.
      const int base = escape == u'x' ? 16 : 8;
      char16_t code = escape == u'x' ? 0 : static_cast<char16_t>(escape - u'0');
      for (int value; i < text.size() && (value = hexValue(text[i])) >= 0 && value < base; ++i)
        code = static_cast<char16_t>(code * base + value);
      result += code;
    }  // any other escaped character, and "\x" without a digit, is dropped
    kept = result.size();
  }
  if (!anyQuote)
    while (result.size() > kept && isSpace(result.back())) result.pop_back();
  return result;
}

// The text a value read stands for; nothing for one of QSettings' typed
// values ("@Variant(...)", "@ByteArray(...)", "@Invalid()"...).
std::optional<std::u16string> textOfValue(std::u16string value) {
  if (value.empty() || value.front() != u'@') return value;
  if (value.size() > 1 && value[1] == u'@') return value.substr(1);
  const std::size_t open = value.find(u'(');
  if (open == std::u16string::npos || value.back() != u')') return value;
  for (std::size_t i = 1; i < open; ++i)
    if (!((value[i] >= u'A' && value[i] <= u'Z') || (value[i] >= u'a' && value[i] <= u'z'))) return value;
  if (std::u16string_view(value).substr(1, open - 1) == u"String")
    return value.substr(open + 1, value.size() - open - 2);
  return std::nullopt;
}

// Where a line's content ends (a ';' comment outside quotes) and where its
// first '=' outside quotes is (npos when none). A '\' escapes the character
// after it in the value only: in the key it stands for a '/'.
std::pair<std::size_t, std::size_t> lineParts(std::u16string_view line) {
  bool quoted = false;
  std::size_t equals = std::u16string_view::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (c == u'\\' && equals != std::u16string_view::npos) {
      ++i;
    } else if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && c == u';') {
      return {i, equals};
    } else if (!quoted && c == u'=' && equals == std::u16string_view::npos) {
      equals = i;
    }
  }
  return {line.size(), equals};
}

// The prefix that a section gives its keys: none for [General].
std::u16string sectionPrefix(std::u16string_view name) {
  if (equalsIgnoringCase(name, kGeneral)) return {};
  if (name.size() == kGeneral.size() + 1 && name.front() == u'%' &&
      equalsIgnoringCase(name.substr(1), kGeneral))
    return std::u16string(name.substr(1)) + u'/';
  return unescapedKey(name) + u'/';
}

void appendEscapedKey(std::u16string& out, std::u16string_view key) {
  for (const char16_t c : key) {
    if (c == u'/') {
      out += u'\\';
    } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_' || c == u'-' || c == u'.') {
      out += c;
    } else {
      const bool wide = c > 0xFF;
      out += wide ? u"%U" : u"%";
      for (int shift = wide ? 12 : 4; shift >= 0; shift -= 4) out += kHexDigits[(c >> shift) & 0xF];
    }
  }
}

void appendHexEscape(std::u16string& out, char16_t c) {
  out += u"\\x";
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const int digit = (c >> shift) & 0xF;
    if (digit == 0 && !started && shift > 0) continue;
    started = true;
    out += kHexDigits[digit];
  }
}

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Whether the surrogate at `i` is one half of a pair.
bool pairedSurrogate(std::u16string_view text, std::size_t i) {
  if (isHighSurrogate(text[i]))
    return i + 1 < text.size() && isSurrogate(text[i + 1]) && !isHighSurrogate(text[i + 1]);
  return i > 0 && isHighSurrogate(text[i - 1]);
}

void appendEscapedValue(std::u16string& out, std::u16string_view value) {
  const std::size_t start = out.size();
  bool needsQuotes = false, escapeNextDigit = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    if (c == u';' || c == u',' || c == u'=') needsQuotes = true;
    if (escapeNextDigit && hexValue(c) >= 0) {
      appendHexEscape(out, c);
      continue;
    }
    escapeNextDigit = false;
    if (const char16_t letter = escapeLetterOf(c)) {
      out += u'\\';
      out += letter;
    } else if (c <= 0x1F || (isSurrogate(c) && !pairedSurrogate(value, i))) {
      // A surrogate without its other half has no UTF-8 form.
      appendHexEscape(out, c);
      escapeNextDigit = true;
    } else {
      out += c;
    }
  }
  if (needsQuotes || (out.size() > start && (out[start] == u' ' || out.back() == u' '))) {
    out.insert(start, 1, u'"');
    out += u'"';
  }
}

}  // namespace

ProfileValues readProfileText(std::string_view bytes) {
  const std::u16string text = utf8ToUtf16(bytes);
  ProfileValues values;
  std::u16string prefix;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find_first_of(u"\r\n", at);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view line = trimmed(std::u16string_view(text).substr(at, end - at));
    at = end + 1;
    if (line.empty() || line.front() == u';' || line.front() == u'#') continue;
    if (line.front() == u'[') {
      const std::size_t close = line.find(u']');
      if (close != std::u16string_view::npos) prefix = sectionPrefix(line.substr(1, close - 1));
      continue;
    }
    const auto [contentEnd, equals] = lineParts(line);
    if (equals == std::u16string_view::npos || equals >= contentEnd) continue;
    const std::u16string key = unescapedKey(trimmed(line.substr(0, equals)));
    if (key.empty()) continue;
    if (std::optional<std::u16string> value =
            textOfValue(unescapedValue(trimmed(line.substr(equals + 1, contentEnd - equals - 1)))))
      values[prefix + key] = std::move(*value);
  }
  return values;
}

std::string profileText(const ProfileValues& values) {
  using Lines = std::vector<std::pair<std::u16string_view, std::u16string_view>>;
  Lines general;                           // keys without a group
  std::map<std::u16string, Lines> groups;  // the others, by their group (which may be empty: "/Key")
  for (const auto& [key, value] : values) {
    const std::size_t slash = key.find(u'/');
    const std::u16string_view whole(key);
    // A key that ends at its group's slash has no name below a section: it stays whole.
    if (slash == std::u16string::npos || slash + 1 == key.size())
      general.emplace_back(whole, value);
    else
      groups[key.substr(0, slash)].emplace_back(whole.substr(slash + 1), value);
  }
  std::u16string text;
  const auto appendSection = [&text](std::u16string_view header, const Lines& lines) {
    if (!text.empty()) text += u"\r\n";
    text.append(u"[").append(header).append(u"]\r\n");
    for (const auto& [key, value] : lines) {
      appendEscapedKey(text, key);
      text += u'=';
      // A text that starts with '@' is told apart from a typed value by a second '@'.
      appendEscapedValue(text, !value.empty() && value.front() == u'@' ? u'@' + std::u16string(value)
                                                                       : std::u16string(value));
      text += u"\r\n";
    }
  };
  if (!general.empty()) appendSection(kGeneral, general);
  for (const auto& [group, lines] : groups) {
    std::u16string header = equalsIgnoringCase(group, kGeneral) ? u"%" : u"";
    appendEscapedKey(header, group);
    appendSection(header, lines);
  }
  return utf16ToUtf8(text);
}

}  // namespace qrn::gui
