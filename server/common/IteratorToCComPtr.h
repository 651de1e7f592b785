#pragma once
// The ordered elements of a list of the server's trees (setup, SMBIOS, fan
// control), each held with a reference, handed out as AddRef'ed interface
// pointers.

#include <cstddef>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/HResult.h"

template <class Element>
class CIteratorToCComPtr {
 public:
  // The element at `position` with a new reference; null past the end.
  HRESULT ElementAt(std::size_t position, Element** ppElement) const {
    if (!ppElement) return E_POINTER;
    *ppElement = nullptr;
    if (position < m_elements.size()) return m_elements[position].CopyTo(ppElement);
    return S_OK;
  }

  std::size_t ElementCount() const noexcept { return m_elements.size(); }
  const std::vector<CComPtr<Element>>& Elements() const noexcept { return m_elements; }

 protected:
  std::vector<CComPtr<Element>> m_elements;
};
