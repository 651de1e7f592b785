#pragma once
// The one design behind the group, setting and choice lists: an ordered list
// of element references with a cursor of its own, the enumeration members of
// the list interfaces, and the list record (property block, element count,
// each element's record).
//
// Derived supplies m_bRequiresSave and m_bValid (16-bit booleans, listed in
// its property map), and `static HRESULT NewElement(Element** pp)`, which
// creates the element object that a load fills.

#include <cstddef>
#include <new>
#include <type_traits>

#include "platform/Persist.h"
#include "platform/Types.h"
#include "server/common/DirtyFlags.h"
#include "server/common/IteratorToCComPtr.h"
#include "server/common/SetupRecord.h"
#include "server/setup/StoredChoices.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"
#include "server/typelib/ServerErrors.h"

template <class Derived, class Interface, class Element>
class CSetupListImpl : public IDispatchImpl<Interface>,
                       public CIteratorToCComPtr<Element>,
                       public IClearDirtyFlags {
 public:
  HRESULT GetFirst(Element** ppNode) override {
    if (!ppNode) return E_POINTER;
    *ppNode = nullptr;
    if (!valid()) return E_FAIL;
    if (this->m_elements.empty()) return S_OK;
    m_cursor = 0;
    return this->ElementAt(m_cursor, ppNode);
  }

  HRESULT GetNext(Element** ppNode) override {
    if (!ppNode) return E_POINTER;
    *ppNode = nullptr;
    if (!valid()) return E_FAIL;
    if (m_cursor >= this->m_elements.size()) return E_FAIL;
    ++m_cursor;
    return this->ElementAt(m_cursor, ppNode);
  }

  HRESULT get_Count(LONG* pVal) override {
    if (!pVal) return E_POINTER;
    if (!valid()) return E_FAIL;
    *pVal = static_cast<LONG>(this->m_elements.size());
    return S_OK;
  }

  HRESULT get_EOL(VARIANT_BOOL* pVal) override {
    if (!pVal) return E_POINTER;
    if (!valid()) return E_FAIL;
    *pVal = m_cursor >= this->m_elements.size() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  HRESULT get_Valid(VARIANT_BOOL* pVal) override {
    if (!pVal) return E_POINTER;
    *pVal = self()->m_bValid;
    return S_OK;
  }

  HRESULT Append(Element* pNode) override {
    if (!valid()) return E_FAIL;
    if (!pNode) return E_POINTER;
    try {
      this->m_elements.emplace_back(pNode);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    self()->m_bRequiresSave = VARIANT_TRUE;
    return S_OK;
  }

  // Room for `count` elements, for a builder that knows how many it appends.
  void Reserve(std::size_t count) { this->m_elements.reserve(count); }

  // IClearDirtyFlags: the list's own flag, then its elements'.
  HRESULT ClearDirtyFlags() override {
    self()->m_bRequiresSave = VARIANT_FALSE;
    for (const CComPtr<Element>& element : this->m_elements) {
      const HRESULT hr = server_common::clearChildDirtyFlags(element);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT PopBack() override {
    if (!this->m_elements.empty()) this->m_elements.pop_back();
    self()->m_bRequiresSave = VARIANT_TRUE;
    return S_OK;
  }

 protected:
  // Dirty when the list itself changed or any element is dirty. The elements
  // are visited directly, so a client's enumeration is not disturbed.
  HRESULT ListIsDirty() {
    if (self()->m_bRequiresSave) return S_OK;
    for (const CComPtr<Element>& element : this->m_elements) {
      const HRESULT hr = server_common::isChildDirty(element);
      if (hr != S_FALSE) return hr;
    }
    return S_FALSE;
  }

  // The bytes ListSave writes.
  HRESULT ListSizeMax(ULARGE_INTEGER* pcbSize) {
    if (!pcbSize) return E_POINTER;
    ULONGLONG size = 4 + propertyBlockSize(Derived::GetPropertyMap()) + 4;
    for (const CComPtr<Element>& element : this->m_elements) {
      const HRESULT hr = server_common::addChildSize(element, size);
      if (FAILED(hr)) return hr;
    }
    pcbSize->QuadPart = size;
    return S_OK;
  }

  HRESULT ListSave(IStream* pStm, BOOL fClearDirty) {
    if (!pStm) return E_POINTER;
    try {
      return saveElements(pStm, fClearDirty);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  // Appends the stored elements. On failure the elements this load added are
  // dropped again and its flags restored, so the list is as it was.
  HRESULT ListLoad(IStream* pStm) {
    if (!pStm) return E_POINTER;
    const std::size_t before = this->m_elements.size();
    const VARIANT_BOOL valid = self()->m_bValid;
    const VARIANT_BOOL requiresSave = self()->m_bRequiresSave;
    const setup_record::StoredChoices choices;
    HRESULT hr = E_OUTOFMEMORY;
    try {
      hr = loadElements(pStm, choices);
    } catch (const std::bad_alloc&) {
    }
    if (FAILED(hr)) {
      this->m_elements.resize(before);
      self()->m_bValid = valid;
      self()->m_bRequiresSave = requiresSave;
    }
    return hr;
  }

  void MoveCursorToEnd() noexcept { m_cursor = this->m_elements.size(); }

 private:
  Derived* self() { return static_cast<Derived*>(this); }
  bool valid() { return self()->m_bValid == VARIANT_TRUE; }

  HRESULT saveElements(IStream* pStm, BOOL fClearDirty) {
    RecordBuffer head;
    server_common::appendHead(head, *self(), server_common::kVersion10);
    head.u32le(static_cast<ULONG>(this->m_elements.size()));
    HRESULT hr = self()->IPersistStreamInit_WriteRecord(head, pStm, fClearDirty);
    if (FAILED(hr)) return hr;
    for (const CComPtr<Element>& element : this->m_elements) {
      hr = server_common::saveChild(element, pStm, fClearDirty);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT loadElements(IStream* pStm, const setup_record::StoredChoices& choices) {
    float version = 0;
    HRESULT hr = server_common::readVersion(pStm, server_common::kVersion10, &version);
    if (FAILED(hr)) return hr;
    hr = self()->IPersistStreamInit_Load(pStm, Derived::GetPropertyMap());
    if (FAILED(hr)) return hr;
    ULONG count = 0;
    hr = server_common::readU32(pStm, &count);
    if (FAILED(hr)) return hr;
    if constexpr (std::is_same_v<Element, IChoiceNode>) {
      if (!choices.admit(count)) return QRN_E_TOO_MANY_CHOICES;
    }
    for (ULONG i = 0; i < count; ++i) {
      CComPtr<Element> element;
      hr = Derived::NewElement(&element);
      if (FAILED(hr)) return hr;
      hr = server_common::loadChild(element, pStm);
      if (FAILED(hr)) return hr;
      this->m_elements.push_back(element);
    }
    m_cursor = 0;
    return S_OK;
  }

  std::size_t m_cursor = 0;
};
