#include "server/setup/Config.h"

#include <new>
#include <string_view>
#include <utility>

#include "server/common/NodeText.h"
#include "server/common/OutValue.h"
#include "server/setup/SetupTreeWalk.h"

HRESULT CConfig::FinalConstruct() {
  m_bRequiresSave = VARIANT_TRUE;
  m_bValid = VARIANT_FALSE;
  m_VariableRecords.clear();
  return S_OK;
}

void CConfig::FinalRelease() { m_VariableRecords.clear(); }

HRESULT CConfig::AddVariableRecord(const GUID& vendorGuid, BSTR variableName, ULONG dataSize) {
  const std::u16string_view name(variableName ? variableName : u"", SysStringLen(variableName));
  for (const VariableRecord& record : m_VariableRecords) {
    if (record.VendorGuid == vendorGuid && record.Name.view() == name) return S_OK;
  }
  VariableRecord record;
  record.VendorGuid = vendorGuid;
  record.Size = dataSize;
  HRESULT hr = node_text::store(record.Name, variableName);
  if (FAILED(hr)) return hr;
  try {
    m_VariableRecords.push_back(std::move(record));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CConfig::GetVariableCount(ULONG* pCount) {
  if (!pCount) return E_INVALIDARG;
  *pCount = static_cast<ULONG>(m_VariableRecords.size());
  return S_OK;
}

HRESULT CConfig::get_DataTree(IGroupNode** pVal) {
  if (!pVal) return E_POINTER;
  return m_spDataTree.CopyTo(pVal);
}

HRESULT CConfig::RestoreTavixDefaults() {
  const HRESULT hr = setup_tree::restoreDefaults(m_spDataTree);
  if (FAILED(hr)) return hr;
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

HRESULT CConfig::get_Valid(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bValid); }

HRESULT CConfig::ClearAllReviewFlags() { return setup_tree::clearReviewFlags(m_spDataTree); }

HRESULT CConfig::get_NeedsReview(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  const HRESULT hr = setup_tree::needsReview(m_spDataTree);
  if (FAILED(hr)) return hr;
  *pVal = hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CConfig::ClearLockHideSettings() { return setup_tree::clearLockHide(m_spDataTree); }
