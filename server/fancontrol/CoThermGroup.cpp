#include "server/fancontrol/CoThermGroup.h"

#include <new>

#include "server/common/ListWalk.h"
#include "server/common/NodeText.h"
#include "server/fancontrol/ThermDepthGuard.h"
#include "server/fancontrol/ThermTexts.h"

namespace {

HRESULT enumerationFailed() { return CCoThermGroup::Error(therm_text::kEnumerating, GUID_NULL, E_FAIL); }

// Calls visit(Element*) for each element of a fan-control list, the lists'
// walk after a look at the count; a failing list call is E_FAIL with the
// enumeration text, a failing visit E_FAIL without one.
template <class Element, class List, class Visit>
HRESULT forEachElement(List* list, Visit&& visit) {
  LONG count = 0;
  if (FAILED(list->get_Count(&count))) return enumerationFailed();
  if (count <= 0) return S_OK;
  bool visitFailed = false;
  const HRESULT hr = walkList<Element>(list, [&](Element* element) {
    visitFailed = FAILED(visit(element));
    return visitFailed ? E_FAIL : S_OK;
  });
  if (SUCCEEDED(hr)) return S_OK;
  return visitFailed ? E_FAIL : enumerationFailed();
}

}  // namespace

HRESULT CCoThermGroup::FinalConstruct() {
  m_bRequiresSave = TRUE;
  m_lTag = 0;
  m_bstrName = u"";
  return m_bstrName ? S_OK : E_OUTOFMEMORY;
}

void CCoThermGroup::FinalRelease() {
  m_spChildren.Release();
  m_spSettings.Release();
}

HRESULT CCoThermGroup::get_Name(BSTR* pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  return node_text::copyOut(m_bstrName, pVal);
}

HRESULT CCoThermGroup::get_Valid(VARIANT_BOOL* pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  *pVal = VARIANT_TRUE;
  return S_OK;
}

HRESULT CCoThermGroup::get_ChildList(IThermGroupList** pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  *pVal = nullptr;
  if (!m_spChildren) return Error(therm_text::kNoList, GUID_NULL, E_FAIL);
  return m_spChildren.CopyTo(pVal);
}

HRESULT CCoThermGroup::get_SettingList(IThermSettingList** pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  *pVal = nullptr;
  if (!m_spSettings) return Error(therm_text::kNoList, GUID_NULL, E_FAIL);
  return m_spSettings.CopyTo(pVal);
}

HRESULT CCoThermGroup::get_HasChildren(VARIANT_BOOL* pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  *pVal = m_spChildren ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CCoThermGroup::get_HasSettings(VARIANT_BOOL* pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  *pVal = m_spSettings ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CCoThermGroup::get_tag(LONG* pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  *pVal = m_lTag;
  return S_OK;
}

HRESULT CCoThermGroup::RestoreTavixDefaults() {
  const CThermDepthGuard depth;
  if (!depth.ok()) return E_FAIL;
  if (m_spChildren) {
    const HRESULT hr = forEachElement<IThermGroup>(
        m_spChildren.p, [](IThermGroup* child) { return child->RestoreTavixDefaults(); });
    if (FAILED(hr)) return hr;
  }
  if (m_spSettings) {
    return forEachElement<IThermSetting>(
        m_spSettings.p, [](IThermSetting* setting) { return setting->RestoreTavixDefault(); });
  }
  return S_OK;
}

HRESULT CCoThermGroup::get_Modified(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  const CThermDepthGuard depth;
  if (!depth.ok()) return E_FAIL;
  VARIANT_BOOL modified = VARIANT_FALSE;
  if (m_spSettings && FAILED(m_spSettings->get_Modified(&modified))) return E_FAIL;
  if (!modified && m_spChildren && FAILED(m_spChildren->get_Modified(&modified))) return E_FAIL;
  *pVal = modified ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CCoThermGroup::SetName(LPCOLESTR name) {
  if (!name) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  CComBSTR copy(name);
  if (!copy) return E_OUTOFMEMORY;
  m_bstrName = std::move(copy);
  m_bRequiresSave = TRUE;
  return S_OK;
}

HRESULT CCoThermGroup::SetChildList(IThermGroupList* pList) {
  if (!pList) return Error(therm_text::kInvalidPointer, GUID_NULL, E_FAIL);
  m_spChildren = pList;
  m_bRequiresSave = TRUE;
  return S_OK;
}

HRESULT CCoThermGroup::SetSettingList(IThermSettingList* pList) {
  if (!pList) return Error(therm_text::kInvalidPointer, GUID_NULL, E_FAIL);
  m_spSettings = pList;
  m_bRequiresSave = TRUE;
  return S_OK;
}

HRESULT CCoThermGroup::SetTag(LONG tag) {
  m_lTag = tag;
  m_bRequiresSave = TRUE;
  return S_OK;
}
