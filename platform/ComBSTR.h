#pragma once
// An owning BSTR wrapper. It holds one BSTR (possibly null, which counts as
// empty) and frees it on destruction.

#include <string>
#include <string_view>

#include "platform/Bstr.h"
#include "platform/Stream.h"

class RecordBuffer;

class CComBSTR {
 public:
  CComBSTR() noexcept = default;
  CComBSTR(std::nullptr_t) noexcept {}
  // `nSize` units, zero-filled (the platform's uninitialised buffer).
  explicit CComBSTR(int nSize);
  // `nSize` units copied from `sz` (zero-filled when `sz` is null); text may hold NULs.
  CComBSTR(int nSize, LPCOLESTR sz);
  // A copy of NUL-terminated text; null stays null.
  CComBSTR(LPCOLESTR pSrc);
  explicit CComBSTR(std::u16string_view text);
  // The braced text of a GUID.
  explicit CComBSTR(REFGUID guid);
  CComBSTR(const char*) = delete;  // narrow text needs an explicit conversion
  CComBSTR(const CComBSTR& src);
  CComBSTR(CComBSTR&& src) noexcept;
  ~CComBSTR();

  CComBSTR& operator=(const CComBSTR& src);
  CComBSTR& operator=(CComBSTR&& src) noexcept;
  CComBSTR& operator=(LPCOLESTR pSrc);
  CComBSTR& operator=(std::nullptr_t) noexcept;

  unsigned int Length() const noexcept { return SysStringLen(m_str); }
  unsigned int ByteLength() const noexcept { return SysStringByteLen(m_str); }
  operator BSTR() const noexcept { return m_str; }
  // For out-parameters; the held string must be empty or it would leak.
  BSTR* operator&() noexcept;
  bool operator!() const noexcept { return m_str == nullptr; }
  // The text as a view (empty for null), embedded NULs included.
  std::u16string_view view() const noexcept { return {m_str ? m_str : u"", Length()}; }

  // A new BSTR with the same text (null for null); the caller frees it.
  BSTR Copy() const;
  HRESULT CopyTo(BSTR* pbstr) const;
  // Takes ownership of src, freeing the held string.
  void Attach(BSTR src) noexcept;
  BSTR Detach() noexcept;
  void Empty() noexcept;

  HRESULT Append(const CComBSTR& bstrSrc);
  HRESULT Append(LPCOLESTR lpsz);
  HRESULT Append(LPCOLESTR lpsz, int nLen);
  HRESULT Append(OLECHAR ch);
  HRESULT AppendBSTR(BSTR p);
  HRESULT AppendBytes(const char* lpsz, int nLen);
  CComBSTR& operator+=(const CComBSTR& bstrSrc);
  CComBSTR& operator+=(LPCOLESTR pszSrc);

  HRESULT ToLower();
  HRESULT ToUpper();

  // Comparisons follow VarBstrCmp with the user's locale: null equals empty.
  friend bool operator==(const CComBSTR& a, const CComBSTR& b) noexcept {
    return compare(a.view(), b.view()) == 0;
  }
  friend bool operator==(const CComBSTR& a, LPCOLESTR b) noexcept {
    return compare(a.view(), textOf(b)) == 0;
  }
  friend bool operator==(const CComBSTR& a, std::nullptr_t) noexcept { return a.m_str == nullptr; }
  friend bool operator<(const CComBSTR& a, const CComBSTR& b) noexcept {
    return compare(a.view(), b.view()) < 0;
  }
  friend bool operator<(const CComBSTR& a, LPCOLESTR b) noexcept { return compare(a.view(), textOf(b)) < 0; }
  friend bool operator>(const CComBSTR& a, const CComBSTR& b) noexcept {
    return compare(a.view(), b.view()) > 0;
  }
  friend bool operator>(const CComBSTR& a, LPCOLESTR b) noexcept { return compare(a.view(), textOf(b)) > 0; }

  // The persisted string form: a 32-bit byte count that includes the two-byte
  // terminator, then the UTF-16LE units and the terminator; null is the count 0.
  HRESULT WriteToStream(IStream* pStream) const;
  // Appends that form to a record written later in one piece.
  void AppendToRecord(RecordBuffer& record) const;
  // Reads that form into an empty CComBSTR. A count of 0 gives null; bytes that
  // end early, or a count of 1, give E_FAIL; a failing stream call its own code.
  HRESULT ReadFromStream(IStream* pStream);

  BSTR m_str = nullptr;

 private:
  static std::u16string_view textOf(LPCOLESTR text) noexcept {
    return text ? std::u16string_view(text) : u"";
  }
  static int compare(std::u16string_view a, std::u16string_view b) noexcept;
};
