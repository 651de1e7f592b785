/*
 * Copies strings in and out of a node's text, counting a null string as a valid value and not as
 * an error.
 */
#include "server/common/NodeText.h"

namespace node_text {
namespace {

HRESULT duplicate(BSTR text, BSTR* pCopy) {
  *pCopy = nullptr;
  // Answered apart, because below a null result means that the allocation failed.
  if (!text) return S_OK;
  *pCopy = SysAllocStringLen(text, SysStringLen(text));
  return *pCopy ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT copyOut(const CComBSTR& text, BSTR* pOut) {
  if (!pOut) return E_POINTER;
  return duplicate(text.m_str, pOut);
}

HRESULT store(CComBSTR& text, BSTR newText) {
  BSTR copy = nullptr;
  // Copying before the old text is replaced keeps that text when memory runs out.
  const HRESULT hr = duplicate(newText, &copy);
  if (FAILED(hr)) return hr;
  text.Attach(copy);
  return S_OK;
}

HRESULT storeChange(CComBSTR& text, BSTR newText, VARIANT_BOOL& requiresSave) {
  const HRESULT hr = store(text, newText);
  if (SUCCEEDED(hr)) requiresSave = VARIANT_TRUE;
  return hr;
}

}  // namespace node_text
