#include "server/release/HiiDataTableParser.h"

#include "platform/ByteCursor.h"
#include "server/release/IfrParser.h"
#include "server/release/ReleaseLimits.h"

namespace {

constexpr std::size_t kVariableHead = 28;
constexpr std::size_t kStringHead = 22;

struct TableHead {
  GUID packageGuid{};
  DWORD size = 0, ifrOffset = 0, stringOffset = 0, variableOffset = 0, devicePathOffset = 0;
  DWORD variableCount = 0, stringCount = 0;
};

bool readHead(ByteCursor c, TableHead& h) {
  return c.skip(2) && c.guid(h.packageGuid) && c.u32le(h.size) && c.u32le(h.ifrOffset) &&
         c.u32le(h.stringOffset) && c.u32le(h.variableOffset) && c.u32le(h.devicePathOffset) &&
         c.u32le(h.variableCount) && c.u32le(h.stringCount);
}

bool present(DWORD offset, std::size_t tableSize) { return offset != 0 && offset < tableSize; }

// The pack at offset: its length field must cover its head and stay inside the table.
bool packAt(ByteCursor table, std::size_t offset, std::size_t headSize, ByteCursor& pack) {
  ByteCursor c;
  DWORD length = 0;
  if (!table.sub(offset, table.size() - offset, c) || !c.u32le(length)) return false;
  return length >= headSize && table.sub(offset, length, pack);
}

// The name field holds the name and its NUL; a name without one ends with its field.
std::u16string nameUpToNul(std::span<const std::uint8_t> field) {
  std::u16string name;
  for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(field[i] | field[i + 1] << 8);
    if (c == 0) break;
    name.push_back(c);
  }
  return name;
}

HRESULT parseVariables(ByteCursor table, const TableHead& head, CHiiFormSet& out) {
  std::size_t offset = head.variableOffset;
  for (DWORD i = 0; i < head.variableCount; ++i) {
    ByteCursor c;
    if (!packAt(table, offset, kVariableHead, c)) return E_UNEXPECTED;
    auto pack = std::make_unique<CHiiVariablePack>();
    c.u32le(pack->length);
    c.u16le(pack->type);
    c.guid(pack->guid);
    c.u32le(pack->nameLength);
    c.u16le(pack->variableId);
    std::span<const std::uint8_t> name, contents;
    if (!c.bytes(pack->nameLength, name)) return E_UNEXPECTED;
    pack->name = nameUpToNul(name);
    // The setup tree keeps a variable's size, and its images are made at
    // that size; a variable no firmware store holds is a malformed table.
    if (c.remaining() > ReleaseLimits::VariableSize) return E_UNEXPECTED;
    c.bytes(c.remaining(), contents);
    pack->contents.assign(contents.begin(), contents.end());
    offset += pack->length;
    out.variablePacks.push_back(std::move(pack));
  }
  return S_OK;
}

// A NUL-terminated string at an offset inside the pack.
bool stringAt(const ByteCursor& pack, DWORD offset, std::u16string& out) {
  ByteCursor c;
  return offset < pack.size() && pack.sub(offset, pack.size() - offset, c) && c.utf16z(out);
}

HRESULT parseStrings(ByteCursor table, const TableHead& head, CHiiFormSet& out) {
  std::size_t offset = head.stringOffset;
  for (DWORD i = 0; i < head.stringCount; ++i) {
    ByteCursor c;
    if (!packAt(table, offset, kStringHead, c)) return E_UNEXPECTED;
    DWORD length = 0, languageOffset = 0, printableOffset = 0, count = 0;
    WORD type = 0;
    CHiiStringPack pack;
    c.u32le(length);
    c.u16le(type);
    c.u32le(languageOffset);
    c.u32le(printableOffset);
    c.u32le(count);
    c.u32le(pack.attributes);
    if (type != 2 || count > c.remaining() / 4) return E_UNEXPECTED;
    pack.strings.resize(count);
    for (auto& text : pack.strings) {
      DWORD stringOffset = 0;
      c.u32le(stringOffset);
      if (!stringAt(c, stringOffset, text)) return E_UNEXPECTED;
    }
    if (!stringAt(c, languageOffset, pack.language) || !stringAt(c, printableOffset, pack.printableLanguage))
      return E_UNEXPECTED;
    offset += length;
    out.stringPacks.push_back(std::move(pack));
  }
  return S_OK;
}

}  // namespace

HRESULT CHiiDataTableParser::Parse(std::span<const std::uint8_t> rest, WORD& formSetNumber, CHiiFormSet& out,
                                   DWORD& tableSize) {
  TableHead head;
  if (!readHead(ByteCursor(rest), head) || head.size < kHeadSize || head.size > rest.size())
    return E_UNEXPECTED;
  tableSize = head.size;
  const std::span<const std::uint8_t> table = rest.first(head.size);
  const ByteCursor bytes(table);
  out.packageGuid = head.packageGuid;
  out.declaredVariablePackCount = head.variableCount;
  if (present(head.variableOffset, head.size)) {
    const HRESULT hr = parseVariables(bytes, head, out);
    if (FAILED(hr)) return hr;
  }
  if (present(head.ifrOffset, head.size)) {
    out.ifr.emplace();
    const HRESULT hr = CIfrParser::Parse(table.subspan(head.ifrOffset), formSetNumber, *out.ifr);
    if (FAILED(hr)) return hr;
  }
  if (present(head.stringOffset, head.size)) {
    const HRESULT hr = parseStrings(bytes, head, out);
    if (FAILED(hr)) return hr;
  }
  out.parsed = true;
  return S_OK;
}
