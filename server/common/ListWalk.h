#pragma once
// The walks over the server's lists (setup, SMBIOS, fan control), one per end
// rule. Each moves the list's cursor.
//
// walkList is the lists' own protocol: GetFirst, then while EOL answers 0,
// visit the element and GetNext. The report walks a list its own two ways:
// it visits the first element without asking for the end, counts a failing
// or empty GetFirst or GetNext as the end rather than an error, and asks EOL
// either after each GetNext (walkAskingEndAfterNext) or after each visit,
// before the GetNext (walkAskingEndBeforeNext).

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

// What ended a walk that visits the first element unasked: the report writes
// a blank line after some lists only when they ran out.
enum class ListEnd {
  NoFirst,       // GetFirst failed or handed out nothing: nothing was visited
  NextGaveNone,  // GetNext failed or handed out nothing
  EolSaidSo,     // EOL answered true
};

namespace list_walk_detail {

template <class Element, class List, class Visit>
HRESULT walkFromFirst(List* list, Visit& visit, bool endBeforeNext, ListEnd* end) {
  ListEnd unused = ListEnd::NoFirst;
  ListEnd& stop = end ? *end : unused;
  stop = ListEnd::NoFirst;
  if (!list) return E_POINTER;
  CComPtr<Element> element;
  if (FAILED(list->GetFirst(&element)) || !element) return S_OK;
  for (;;) {
    HRESULT hr = visit(element.p);
    if (FAILED(hr)) return hr;
    VARIANT_BOOL atEnd = VARIANT_FALSE;
    if (endBeforeNext && FAILED(hr = list->get_EOL(&atEnd))) return hr;
    element.Release();
    if (FAILED(list->GetNext(&element)) || !element) {
      stop = ListEnd::NextGaveNone;
      return S_OK;
    }
    if (!endBeforeNext && FAILED(hr = list->get_EOL(&atEnd))) return hr;
    if (atEnd) {
      stop = ListEnd::EolSaidSo;
      return S_OK;
    }
  }
}

}  // namespace list_walk_detail

// Calls visit(Element*) for the first element and for each GetNext hands out
// until EOL, asked after that GetNext, answers true: the element handed out
// with that answer is not visited. A failing visit or EOL stops the walk with
// its answer; *end (when given) says what ended it.
template <class Element, class List, class Visit>
HRESULT walkAskingEndAfterNext(List* list, Visit&& visit, ListEnd* end = nullptr) {
  return list_walk_detail::walkFromFirst<Element>(list, visit, false, end);
}

// Calls visit(Element*) for the first element and each next one, asking EOL
// after each visit: when it answered true, the element the following GetNext
// hands out is not visited, and a GetNext that hands out none still ends the
// walk as running out. A failing visit or EOL stops the walk with its answer.
template <class Element, class List, class Visit>
HRESULT walkAskingEndBeforeNext(List* list, Visit&& visit, ListEnd* end = nullptr) {
  return list_walk_detail::walkFromFirst<Element>(list, visit, true, end);
}
