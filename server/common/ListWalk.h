#pragma once
// The enumeration protocol of the server's lists (setup, SMBIOS, fan control):
// GetFirst, then while EOL answers 0, visit the element and GetNext. It moves
// the list's cursor.

#include "platform/ComPtr.h"
#include "platform/HResult.h"

// Calls visit(Element*) for each element in order. A visit that answers
// anything but S_OK stops the walk with that answer; so does a failing list call.
template <class Element, class List, class Visit>
HRESULT walkList(List* list, Visit&& visit) {
  if (!list) return E_POINTER;
  CComPtr<Element> element;
  HRESULT hr = list->GetFirst(&element);
  if (FAILED(hr)) return hr;
  for (;;) {
    VARIANT_BOOL atEnd = VARIANT_TRUE;
    hr = list->get_EOL(&atEnd);
    if (FAILED(hr)) return hr;
    if (atEnd) return S_OK;
    if (!element) return E_POINTER;
    hr = visit(element.p);
    if (hr != S_OK) return hr;
    element.Release();
    hr = list->GetNext(&element);
    if (FAILED(hr)) return hr;
  }
}
