#pragma once
// The one design behind the three fan-control lists: an ordered list of
// element references with a cursor, the enumeration and append members of
// their interfaces, and the list record (version, count, cursor, elements).
//
// Derived supplies, besides its CComCoClass:
//   using ElementClass = ...;                 the class a load creates
//   static constexpr const char16_t* kDuplicateText;
//   static constexpr bool kMarkBeforeDuplicateTest;   the choice list's rule
//   static constexpr ULONG kMinimumElementBytes;      the smallest element record

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/Persist.h"
#include "server/common/DirtyFlags.h"
#include "server/common/SetupRecord.h"
#include "server/fancontrol/ThermRecord.h"
#include "server/fancontrol/ThermTexts.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

template <class Derived, class Interface, class Element>
class CThermListImpl : public IDispatchImpl<Interface>, public IPersistStreamInit, public IClearDirtyFlags {
 public:
  HRESULT get_Count(LONG* pVal) override {
    if (!pVal) return Derived::Error(therm_text::kInvalidPointerList, GUID_NULL, E_POINTER);
    *pVal = static_cast<LONG>(m_elements.size());
    return S_OK;
  }

  HRESULT get_EOL(VARIANT_BOOL* pVal) override {
    if (!pVal) return Derived::Error(therm_text::kInvalidPointerList, GUID_NULL, E_POINTER);
    *pVal = m_cursor >= m_elements.size() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  HRESULT get_Valid(VARIANT_BOOL* pVal) override {
    if (!pVal) return Derived::Error(therm_text::kInvalidPointerList, GUID_NULL, E_POINTER);
    *pVal = VARIANT_TRUE;
    return S_OK;
  }

  HRESULT Append(Element* pElement) override {
    if (!pElement) return Derived::Error(therm_text::kInvalidPointerList, GUID_NULL, E_POINTER);
    if (Derived::kMarkBeforeDuplicateTest) m_bRequiresSave = TRUE;
    if (std::find(m_elements.begin(), m_elements.end(), pElement) != m_elements.end())
      return Derived::Error(Derived::kDuplicateText, GUID_NULL, E_FAIL);
    try {
      m_elements.emplace_back(pElement);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (Derived::kMarkBeforeDuplicateTest) {
      if (m_elements.size() == 1) m_cursor = 0;
    } else {
      m_cursor = 0;
      m_bRequiresSave = TRUE;
    }
    return S_OK;
  }

  HRESULT GetFirst(Element** ppElement) override {
    if (!ppElement) return Derived::Error(therm_text::kInvalidPointerList, GUID_NULL, E_POINTER);
    m_cursor = 0;
    return elementAtCursor(ppElement);
  }

  HRESULT GetNext(Element** ppElement) override {
    if (!ppElement) return Derived::Error(therm_text::kInvalidPointerList, GUID_NULL, E_POINTER);
    *ppElement = nullptr;
    if (m_cursor >= m_elements.size()) return Derived::Error(therm_text::kEndOfList, GUID_NULL, E_FAIL);
    ++m_cursor;
    return elementAtCursor(ppElement);
  }

  // IPersistStreamInit
  HRESULT GetClassID(CLSID* pClassID) override {
    if (!pClassID) return E_POINTER;
    *pClassID = Derived::GetObjectCLSID();
    return S_OK;
  }

  HRESULT IsDirty() override {
    if (m_bRequiresSave) return S_OK;
    HRESULT answer = S_FALSE;
    for (const CComPtr<Element>& element : m_elements)
      if (server_common::isChildDirty(element) == S_OK) answer = S_OK;
    return answer;
  }

  HRESULT Save(IStream* pStm, BOOL fClearDirty) override {
    if (!pStm) return E_POINTER;
    HRESULT hr = server_common::writeVersion(pStm, therm_record::kVersion10);
    if (FAILED(hr)) return hr;
    if (FAILED(server_common::writeU32(pStm, static_cast<ULONG>(m_elements.size()))) ||
        FAILED(server_common::writeU32(pStm, static_cast<ULONG>(m_cursor))))
      return E_FAIL;
    for (const CComPtr<Element>& element : m_elements)
      if (FAILED(server_common::saveChild(element, pStm, fClearDirty))) return E_FAIL;
    if (fClearDirty) m_bRequiresSave = FALSE;
    return S_OK;
  }

  HRESULT Load(IStream* pStm) override {
    if (!pStm) return E_POINTER;
    float version = 0;
    HRESULT hr = server_common::readVersion(pStm, therm_record::kVersion10, &version);
    if (FAILED(hr)) return hr;
    ULONG count = 0, cursor = 0;
    if (FAILED(server_common::readU32(pStm, &count)) || FAILED(server_common::readU32(pStm, &cursor)))
      return E_FAIL;
    if (FAILED(therm_record::checkCountFits(pStm, count, Derived::kMinimumElementBytes))) return E_FAIL;
    try {
      for (ULONG i = 0; i < count; ++i) {
        CComPtr<Element> element;
        if (FAILED(Derived::ElementClass::CreateInstance(&element.p))) return E_FAIL;
        if (FAILED(server_common::loadChild(element, pStm))) return E_FAIL;
        m_elements.push_back(element);
      }
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    // The stored cursor counts from the first element; one beyond the list is put at its end.
    m_cursor = std::min<std::size_t>(cursor, m_elements.size());
    m_bRequiresSave = FALSE;
    return S_OK;
  }

  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override {
    if (!pcbSize) return E_POINTER;
    ULONGLONG size = 12;  // version, count, cursor
    for (const CComPtr<Element>& element : m_elements) {
      CComQIPtr<IPersistStreamInit> persist(element);
      ULARGE_INTEGER part{};
      if (!persist || FAILED(persist->GetSizeMax(&part))) return E_FAIL;
      size += part.QuadPart;
    }
    pcbSize->QuadPart = size;
    return S_OK;
  }

  HRESULT InitNew() override { return E_NOTIMPL; }

  // IClearDirtyFlags: the elements' flags, then the list's own.
  HRESULT ClearDirtyFlags() override {
    for (const CComPtr<Element>& element : m_elements)
      if (FAILED(server_common::clearChildDirtyFlags(element))) return E_FAIL;
    m_bRequiresSave = FALSE;
    return S_OK;
  }

  const std::vector<CComPtr<Element>>& Elements() const noexcept { return m_elements; }
  // Drops every element (the tests' and the workspace's reset).
  void RemoveAll() noexcept {
    m_elements.clear();
    m_cursor = 0;
  }
  std::size_t Cursor() const noexcept { return m_cursor; }

  BOOL m_bRequiresSave = TRUE;

 protected:
  // get_Modified of the group and setting lists: true at the first element
  // that is Modified; a failing element is E_FAIL.
  HRESULT ListModified(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    VARIANT_BOOL modified = VARIANT_FALSE;
    for (const CComPtr<Element>& element : m_elements) {
      if (FAILED(element->get_Modified(&modified))) return E_FAIL;
      if (modified) break;
    }
    *pVal = modified ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  std::vector<CComPtr<Element>> m_elements;
  std::size_t m_cursor = 0;

 private:
  HRESULT elementAtCursor(Element** ppElement) {
    *ppElement = nullptr;
    if (m_cursor < m_elements.size()) return m_elements[m_cursor].CopyTo(ppElement);
    return S_OK;
  }
};
