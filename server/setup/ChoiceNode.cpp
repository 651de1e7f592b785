#include "server/setup/ChoiceNode.h"

#include "server/common/NodeText.h"
#include "server/common/OutValue.h"
#include "server/common/SetupRecord.h"

HRESULT CChoiceNode::FinalConstruct() {
  m_bValid = VARIANT_TRUE;
  m_bRequiresSave = VARIANT_TRUE;
  m_bCurrent = VARIANT_FALSE;
  m_bDefault = VARIANT_FALSE;
  m_sCmosValue = 0;
  return S_OK;
}

void CChoiceNode::FinalRelease() { m_bstrName.Empty(); }

HRESULT CChoiceNode::get_Name(BSTR* pVal) {
  if (!pVal) return E_POINTER;
  if (!valid()) return E_FAIL;
  return node_text::copyOut(m_bstrName, pVal);
}

HRESULT CChoiceNode::put_Name(BSTR newVal) {
  return node_text::storeChange(m_bstrName, newVal, m_bRequiresSave);
}

HRESULT CChoiceNode::get_Default(VARIANT_BOOL* pVal) { return answerIfValid(valid(), pVal, m_bDefault); }

HRESULT CChoiceNode::get_Current(VARIANT_BOOL* pVal) { return answerIfValid(valid(), pVal, m_bCurrent); }

HRESULT CChoiceNode::put_Current(VARIANT_BOOL newVal) {
  if (!valid()) return E_FAIL;
  m_bCurrent = newVal;
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

HRESULT CChoiceNode::get_Valid(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bValid); }

HRESULT CChoiceNode::get_CmosValue(SHORT* pVal) { return answerIfValid(valid(), pVal, m_sCmosValue); }

HRESULT CChoiceNode::put_CmosValue(SHORT newVal) {
  m_sCmosValue = newVal;
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

HRESULT CChoiceNode::SetDefault(VARIANT_BOOL bDefault) {
  if (!valid()) return E_FAIL;
  m_bDefault = bDefault;
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

HRESULT CChoiceNode::Save(IStream* pStm, BOOL fClearDirty) {
  return server_common::saveTextRecord(*this, pStm, fClearDirty, m_bstrName);
}

HRESULT CChoiceNode::GetSizeMax(ULARGE_INTEGER* pcbSize) {
  if (!pcbSize) return E_POINTER;
  pcbSize->QuadPart = 4 + propertyBlockSize(GetPropertyMap()) + server_common::stringFormSize(m_bstrName);
  return S_OK;
}

HRESULT CChoiceNode::Load(IStream* pStm) { return server_common::loadTextRecord(*this, pStm, m_bstrName); }
