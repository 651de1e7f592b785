#include "server/fancontrol/CoThermChoice.h"

#include "server/common/SetupRecord.h"
#include "server/fancontrol/ThermRecord.h"
#include "server/fancontrol/ThermTexts.h"

HRESULT CCoThermChoice::FinalConstruct() {
  m_bRequiresSave = TRUE;
  m_lTag = 0;
  return S_OK;
}

void CCoThermChoice::FinalRelease() { m_value.Clear(); }

HRESULT CCoThermChoice::get_Value(VARIANT* pVal) {
  if (m_value.vt == VT_EMPTY) return Error(therm_text::kChoiceNotSet, GUID_NULL, E_FAIL);
  if (!pVal) return Error(therm_text::kChoicePointer, GUID_NULL, E_POINTER);
  VariantInit(pVal);
  if (FAILED(VariantCopy(pVal, &m_value))) return Error(therm_text::kChoiceCopy, GUID_NULL, E_FAIL);
  return S_OK;
}

HRESULT CCoThermChoice::get_tag(LONG* pVal) {
  if (!pVal) return Error(therm_text::kChoicePointer, GUID_NULL, E_POINTER);
  *pVal = m_lTag;
  return S_OK;
}

HRESULT CCoThermChoice::SetValue(const VARIANT& value) {
  m_bRequiresSave = TRUE;
  if (FAILED(m_value.Clear())) return Error(therm_text::kChoiceClear, GUID_NULL, E_FAIL);
  if (FAILED(m_value.Copy(&value))) return Error(therm_text::kChoiceCopy, GUID_NULL, E_FAIL);
  return S_OK;
}

HRESULT CCoThermChoice::SetTag(LONG tag) {
  m_bRequiresSave = TRUE;
  m_lTag = tag;
  return S_OK;
}

HRESULT CCoThermChoice::Save(IStream* pStm, BOOL fClearDirty) {
  if (!pStm) return E_POINTER;
  HRESULT hr = server_common::writeVersion(pStm, therm_record::kVersion10);
  if (FAILED(hr)) return hr;
  hr = IPersistStreamInit_Save(pStm, FALSE, GetPropertyMap());
  if (FAILED(hr)) return hr;
  hr = therm_record::writeVariant(pStm, m_value);
  if (FAILED(hr)) return hr;
  if (fClearDirty) m_bRequiresSave = FALSE;
  return S_OK;
}

HRESULT CCoThermChoice::Load(IStream* pStm) {
  if (!pStm) return E_POINTER;
  float version = 0;
  HRESULT hr = server_common::readVersion(pStm, therm_record::kVersion10, &version);
  if (FAILED(hr)) return hr;
  const LONG tag = m_lTag;
  const BOOL requiresSave = m_bRequiresSave;
  hr = IPersistStreamInit_Load(pStm, GetPropertyMap());
  CComVariant value;
  if (SUCCEEDED(hr)) hr = therm_record::readVariant(pStm, value);
  if (FAILED(hr)) {
    m_lTag = tag;
    m_bRequiresSave = requiresSave;
    return hr;
  }
  m_value.Attach(&value);
  m_bRequiresSave = FALSE;
  return S_OK;
}

HRESULT CCoThermChoice::InitNew() {
  m_bRequiresSave = TRUE;
  return S_OK;
}

HRESULT CCoThermChoice::GetSizeMax(ULARGE_INTEGER* pcbSize) {
  if (!pcbSize) return E_POINTER;
  const ULONGLONG value = m_value.vt == VT_BSTR ? 2ULL * SysStringLen(m_value.bstrVal) + 24 : 22;
  pcbSize->QuadPart = 4 + propertyBlockSize(GetPropertyMap()) + value;
  return S_OK;
}
