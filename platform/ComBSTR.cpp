/*
 * Implements a string object that owns one BSTR, with copying, appending, case mapping and a
 * persisted stream form. Nearly every change builds a complete new BSTR and hands it to Attach,
 * which frees the old one, so the source may still point into the old text while it is being read.
 * The Append overloads all end in AppendBytes, which works in bytes so that odd lengths survive.
 * WriteToStream and ReadFromStream are inverses that share the layout produced by AppendToRecord.
 */
#include "platform/ComBSTR.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <vector>

#include "platform/ByteCursor.h"
#include "platform/HResult.h"
#include "platform/RecordBuffer.h"
#include "platform/StreamIo.h"
#include "platform/TextCase.h"
#include "platform/VarCompare.h"

namespace {
// Copies by byte count rather than up to a NUL, so embedded NULs and an odd last byte are kept,
// and null stays null.
BSTR duplicate(BSTR text) {
  return text ? SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text)) : nullptr;
}

}  // namespace

// A zero or negative size gives an empty string that is allocated, not null.
CComBSTR::CComBSTR(int nSize) : m_str(SysAllocStringLen(nullptr, nSize > 0 ? static_cast<UINT>(nSize) : 0)) {}

CComBSTR::CComBSTR(int nSize, LPCOLESTR sz)
    : m_str(SysAllocStringLen(sz, nSize > 0 ? static_cast<UINT>(nSize) : 0)) {}

CComBSTR::CComBSTR(LPCOLESTR pSrc) : m_str(SysAllocString(pSrc)) {}

CComBSTR::CComBSTR(std::u16string_view text)
    : m_str(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}

CComBSTR::CComBSTR(REFGUID guid) : CComBSTR(std::u16string_view(guidToString16(guid))) {}

CComBSTR::CComBSTR(const CComBSTR& src) : m_str(duplicate(src.m_str)) {}

CComBSTR::CComBSTR(CComBSTR&& src) noexcept : m_str(src.Detach()) {}

CComBSTR::~CComBSTR() { SysFreeString(m_str); }

CComBSTR& CComBSTR::operator=(const CComBSTR& src) {
  // The class overloads operator&, which asserts that the string is null, so std::addressof is
  // needed to get the object's own address.
  if (this != std::addressof(src)) Attach(duplicate(src.m_str));
  return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& src) noexcept {
  if (this != std::addressof(src)) Attach(src.Detach());
  return *this;
}

CComBSTR& CComBSTR::operator=(LPCOLESTR pSrc) {
  // Assigning the held pointer to itself is skipped, which also keeps any text after an embedded
  // NUL that SysAllocString would cut off.
  if (pSrc != m_str) Attach(SysAllocString(pSrc));
  return *this;
}

CComBSTR& CComBSTR::operator=(std::nullptr_t) noexcept {
  Empty();
  return *this;
}

BSTR* CComBSTR::operator&() noexcept {
  assert(!m_str);
  return &m_str;
}

BSTR CComBSTR::Copy() const { return duplicate(m_str); }

HRESULT CComBSTR::CopyTo(BSTR* pbstr) const {
  if (!pbstr) return E_POINTER;
  *pbstr = duplicate(m_str);
  // A null copy is an error only when there was a string to copy.
  return (*pbstr || !m_str) ? S_OK : E_OUTOFMEMORY;
}

void CComBSTR::Attach(BSTR src) noexcept {
  // Without this test, attaching the string already held would free it and keep a dangling
  // pointer.
  if (src == m_str) return;
  SysFreeString(m_str);
  m_str = src;
}

BSTR CComBSTR::Detach() noexcept {
  BSTR text = m_str;
  m_str = nullptr;
  return text;
}

void CComBSTR::Empty() noexcept { Attach(nullptr); }

HRESULT CComBSTR::AppendBytes(const char* lpsz, int nLen) {
  if (nLen < 0) return E_INVALIDARG;
  // Tested before the null check, so appending a null or empty string succeeds and changes
  // nothing.
  if (nLen == 0) return S_OK;
  if (!lpsz) return E_INVALIDARG;
  const UINT oldBytes = ByteLength();
  // The new block holds both parts: 6 old bytes and 4 appended ones give 10. The old string stays
  // in place if this allocation fails.
  BSTR joined = SysAllocStringByteLen(nullptr, oldBytes + static_cast<UINT>(nLen));
  if (!joined) return E_OUTOFMEMORY;
  auto* bytes = reinterpret_cast<char*>(joined);
  if (m_str) std::copy_n(reinterpret_cast<const char*>(m_str), oldBytes, bytes);
  std::copy_n(lpsz, nLen, bytes + oldBytes);
  Attach(joined);
  return S_OK;
}

HRESULT CComBSTR::Append(LPCOLESTR lpsz, int nLen) {
  if (nLen < 0) return E_INVALIDARG;
  return AppendBytes(reinterpret_cast<const char*>(lpsz), nLen * 2);
}

HRESULT CComBSTR::Append(LPCOLESTR lpsz) {
  const std::u16string_view text = textOf(lpsz);
  return Append(text.data(), static_cast<int>(text.size()));
}

HRESULT CComBSTR::Append(const CComBSTR& bstrSrc) { return AppendBSTR(bstrSrc.m_str); }

// AppendBytes reads its source before it frees the old string, so p may be m_str itself.
HRESULT CComBSTR::AppendBSTR(BSTR p) {
  return AppendBytes(reinterpret_cast<const char*>(p), static_cast<int>(SysStringByteLen(p)));
}

HRESULT CComBSTR::Append(OLECHAR ch) { return Append(&ch, 1); }

CComBSTR& CComBSTR::operator+=(const CComBSTR& bstrSrc) {
  AppendBSTR(bstrSrc.m_str);
  return *this;
}

CComBSTR& CComBSTR::operator+=(LPCOLESTR pszSrc) {
  Append(pszSrc);
  return *this;
}

HRESULT CComBSTR::ToLower() {
  // Maps unit for unit in place, so the stored length stays right. Length() is 0 for null, so the
  // loop never touches a null pointer.
  for (UINT i = 0, n = Length(); i < n; ++i) m_str[i] = lowerCaseOf(m_str[i]);
  return S_OK;
}

HRESULT CComBSTR::ToUpper() {
  for (UINT i = 0, n = Length(); i < n; ++i) m_str[i] = upperCaseOf(m_str[i]);
  return S_OK;
}

int CComBSTR::compare(std::u16string_view a, std::u16string_view b) noexcept { return compareText(a, b, 0); }

void CComBSTR::AppendToRecord(RecordBuffer& record) const {
  // The terminator is counted, so an empty string gives 2 and stays distinct from null, which
  // gives 0. The text "ab" gives 6, followed by the bytes 61 00 62 00 00 00.
  const std::uint32_t count = m_str ? ByteLength() + 2 : 0;
  record.u32le(count);
  if (count == 0) return;
  BYTE* out = record.extend(count);
  for (UINT i = 0, n = Length(); i < n; ++i) {
    *out++ = static_cast<BYTE>(m_str[i]);
    *out++ = static_cast<BYTE>(m_str[i] >> 8);
  }
  // Length() rounds down, so an odd last byte is written on its own. For 5 text bytes the count is
  // 7: two units, this byte and the terminator.
  if (ByteLength() & 1) *out++ = static_cast<BYTE>(reinterpret_cast<const char*>(m_str)[ByteLength() - 1]);
  *out++ = 0;
  *out++ = 0;
}

HRESULT CComBSTR::WriteToStream(IStream* pStream) const {
  if (!pStream) return E_POINTER;
  RecordBuffer record;
  AppendToRecord(record);
  return record.writeTo(pStream);
}

HRESULT CComBSTR::ReadFromStream(IStream* pStream) {
  if (!pStream) return E_POINTER;
  assert(!m_str);
  std::uint8_t head[4];
  HRESULT hr = readExact(pStream, head, 4);
  if (FAILED(hr)) return hr;
  std::uint32_t count = 0;
  ByteCursor(head, 4).u32le(count);
  if (count == 0) {
    Empty();
    return S_OK;
  }
  // A non-null string has at least its terminator, and a smaller count would make count - 2 wrap
  // below.
  if (count < 2) return E_FAIL;
  // Short texts, the most of a record, are read on the stack.
  std::uint8_t small[512];
  std::vector<std::uint8_t> large;
  const std::uint8_t* bytes = small;
  if (count <= sizeof small) {
    hr = readExact(pStream, small, count);
    if (FAILED(hr)) return hr;
  } else {
    // In slices, so that a hostile count over a short stream allocates little.
    constexpr std::uint32_t kSlice = 64 * 1024;
    // The vector grows only after the previous slice has arrived. A count of 150000 is read as
    // 65536, 65536 and 18928 bytes.
    while (large.size() < count) {
      const std::uint32_t want =
          std::min<std::uint32_t>(kSlice, count - static_cast<std::uint32_t>(large.size()));
      const std::size_t at = large.size();
      large.resize(at + want);
      hr = readExact(pStream, large.data() + at, want);
      if (FAILED(hr)) return hr;
    }
    bytes = large.data();
  }
  // The stored terminator is left out here, because the allocation supplies its own zero bytes.
  const UINT textBytes = count - 2;
  BSTR text = SysAllocStringByteLen(nullptr, textBytes);
  if (!text) return E_OUTOFMEMORY;
  ByteCursor cursor(bytes, textBytes);
  // The loop stays within textBytes, so u16le cannot fail here.
  for (UINT i = 0; i < textBytes / 2; ++i) {
    std::uint16_t unit = 0;
    cursor.u16le(unit);
    text[i] = static_cast<char16_t>(unit);
  }
  if (textBytes & 1) reinterpret_cast<char*>(text)[textBytes - 1] = static_cast<char>(bytes[textBytes - 1]);
  // The held string is replaced only once the whole text has been decoded, so an earlier failure
  // leaves it as it was.
  Attach(text);
  return S_OK;
}
