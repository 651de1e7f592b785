#include "server/smbios/SmbiosNode.h"

#include <string_view>

#include "server/common/NodeText.h"
#include "server/common/OutValue.h"
#include "server/common/SetupRecord.h"
#include "server/smbios/SmbiosRecordSize.h"
#include "server/typelib/ServerErrors.h"

HRESULT CSmbiosNode::FinalConstruct() {
  m_bValid = VARIANT_TRUE;
  m_bPrompt = VARIANT_FALSE;
  m_bRequiresSave = VARIANT_TRUE;
  m_bstrDisplayName = u"";
  m_bstrValue = u"";
  m_bstrHelpString = u"";
  m_bstrIniKeyword = u"";
  if (!m_bstrDisplayName || !m_bstrValue || !m_bstrHelpString || !m_bstrIniKeyword) return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT CSmbiosNode::get_DisplayName(BSTR* pVal) { return node_text::copyOut(m_bstrDisplayName, pVal); }

HRESULT CSmbiosNode::put_DisplayName(BSTR newVal) {
  return node_text::storeChange(m_bstrDisplayName, newVal, m_bRequiresSave);
}

HRESULT CSmbiosNode::get_Value(BSTR* pVal) { return node_text::copyOut(m_bstrValue, pVal); }

HRESULT CSmbiosNode::put_Value(BSTR newVal) {
  if (!newVal) return E_POINTER;
  const unsigned length = SysStringLen(newVal);
  // A line break or NUL would end the INI line or the firmware string early.
  if (std::u16string_view(newVal, length).find_first_of(std::u16string_view(u"\r\n\0", 3)) !=
      std::u16string_view::npos)
    return E_INVALIDARG;
  unsigned kept = length;
  HRESULT answer = S_OK;
  if (m_bPrompt) {
    if (length > kPromptMaxLength) {
      kept = kPromptMaxLength;
      answer = QRN_E_SMBIOS_PROMPT_TRUNCATED;
    }
  } else if (m_sMaxValueLength >= 0 && length > static_cast<unsigned>(m_sMaxValueLength)) {
    kept = static_cast<unsigned>(m_sMaxValueLength);
    answer = QRN_E_SMBIOS_VALUE_TRUNCATED;
  }
  BSTR stored = SysAllocStringLen(newVal, kept);
  if (!stored) return E_OUTOFMEMORY;
  m_bstrValue.Attach(stored);
  m_bRequiresSave = VARIANT_TRUE;
  return answer;
}

HRESULT CSmbiosNode::get_Prompt(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bPrompt); }

HRESULT CSmbiosNode::put_Prompt(VARIANT_BOOL newVal) {
  m_bPrompt = newVal ? VARIANT_TRUE : VARIANT_FALSE;
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

HRESULT CSmbiosNode::get_Valid(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bValid); }

HRESULT CSmbiosNode::get_IniKeyword(BSTR* pVal) { return node_text::copyOut(m_bstrIniKeyword, pVal); }

HRESULT CSmbiosNode::put_IniKeyword(BSTR newVal) {
  return node_text::storeChange(m_bstrIniKeyword, newVal, m_bRequiresSave);
}

HRESULT CSmbiosNode::get_HelpString(BSTR* pVal) {
  if (!pVal) return E_POINTER;
  if (!valid()) return E_FAIL;
  return node_text::copyOut(m_bstrHelpString, pVal);
}

HRESULT CSmbiosNode::put_HelpString(BSTR newVal) {
  if (!newVal) return E_FAIL;
  return node_text::storeChange(m_bstrHelpString, newVal, m_bRequiresSave);
}

HRESULT CSmbiosNode::get_MaxValueLength(SHORT* pVal) {
  return answerIfValid(valid(), pVal, m_sMaxValueLength);
}

HRESULT CSmbiosNode::put_MaxValueLength(SHORT newVal) {
  // A maximum below one could never hold a string; a negative one would not cut.
  if (newVal <= 0) return E_FAIL;
  m_sMaxValueLength = newVal;
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

HRESULT CSmbiosNode::get_VarName(BSTR* pVal) { return node_text::copyOut(m_bstrVarName, pVal); }

HRESULT CSmbiosNode::put_VarName(BSTR newVal) {
  return node_text::storeChange(m_bstrVarName, newVal, m_bRequiresSave);
}

HRESULT CSmbiosNode::get_VarKey(BSTR* pVal) { return node_text::copyOut(m_bstrVarKey, pVal); }

HRESULT CSmbiosNode::put_VarKey(BSTR newVal) {
  return node_text::storeChange(m_bstrVarKey, newVal, m_bRequiresSave);
}

HRESULT CSmbiosNode::Save(IStream* pStm, BOOL fClearDirty) {
  return server_common::saveTextRecord(*this, pStm, fClearDirty, m_bstrValue);
}

HRESULT CSmbiosNode::Load(IStream* pStm) {
  // A record that fails after its block leaves the node as it was.
  const VARIANT_BOOL valid = m_bValid, prompt = m_bPrompt, requiresSave = m_bRequiresSave;
  const SHORT maxLength = m_sMaxValueLength;
  CComBSTR value;
  // A maximum below one cannot come from a save: the record is damaged.
  const HRESULT hr = server_common::loadTextRecord(*this, pStm, value,
                                                   [this] { return m_sMaxValueLength <= 0 ? E_FAIL : S_OK; });
  if (FAILED(hr)) {
    m_bValid = valid;
    m_bPrompt = prompt;
    m_bRequiresSave = requiresSave;
    m_sMaxValueLength = maxLength;
    return hr;
  }
  // The block stores the flags as 16-bit words; keep them -1 or 0.
  m_bValid = m_bValid ? VARIANT_TRUE : VARIANT_FALSE;
  m_bPrompt = m_bPrompt ? VARIANT_TRUE : VARIANT_FALSE;
  m_bstrValue = std::move(value);
  return S_OK;
}

HRESULT CSmbiosNode::GetSizeMax(ULARGE_INTEGER* pcbSize) {
  if (!pcbSize) return E_POINTER;
  pcbSize->QuadPart = 4 + propertyBlockSize(GetPropertyMap()) + smbios_record::stringFormSize(m_bstrValue);
  return S_OK;
}
