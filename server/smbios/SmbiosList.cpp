#include "server/smbios/SmbiosList.h"

#include <new>
#include <string>

#include "platform/TextCodec.h"
#include "server/common/DirtyFlags.h"
#include "server/common/NodeText.h"
#include "server/common/OutValue.h"
#include "server/common/SetupRecord.h"
#include "server/ini/QuarnexParser.h"
#include "server/smbios/SmbiosConfig.h"
#include "server/smbios/SmbiosNode.h"
#include "server/smbios/SmbiosRecordSize.h"

namespace {

struct SmbiosString {
  const char16_t* displayName;
  const char16_t* iniKeyword;
  SHORT maxLength;
  const char16_t* varName;
  const char16_t* varKey;
};

// Type 1 (system) and type 3 (chassis) strings; the variable name is the
// structure type and the offset of the string field it fills.
constexpr SmbiosString kStrings[] = {
    {u"System Manufacturer", u"SystemManufacturer", 31, u"1.4", smbios_config::kStringsVarKey},
    {u"System Product Name", u"SystemProduct", 31, u"1.5", smbios_config::kStringsVarKey},
    {u"System Version", u"SystemVersion", 23, u"1.6", smbios_config::kStringsVarKey},
    {u"System Serial Number", u"SystemSerialNum", 31, u"1.7", smbios_config::kStringsVarKey},
    {u"Chassis Manufacturer", u"ChassisManufacturer", 31, u"3.4", smbios_config::kStringsVarKey},
    {u"Chassis Version", u"ChassisVersion", 23, u"3.6", smbios_config::kStringsVarKey},
    {u"Chassis Serial Number", u"ChassisSerialNum", 31, u"3.7", smbios_config::kStringsVarKey},
    {u"Chassis Asset Tag", u"ChassisAssetTag", 31, u"3.8", smbios_config::kAssetTagVarKey},
};

HRESULT newNode(const SmbiosString& row, CComPtr<ISmbiosNode>& node) {
  HRESULT hr = CSmbiosNode::CreateInstance(&node.p);
  if (FAILED(hr)) return hr;
  const CComBSTR displayName(row.displayName), keyword(row.iniKeyword), varName(row.varName),
      varKey(row.varKey);
  if (!displayName || !keyword || !varName || !varKey) return E_OUTOFMEMORY;
  hr = node->put_DisplayName(displayName);
  if (SUCCEEDED(hr)) hr = node->put_IniKeyword(keyword);
  if (SUCCEEDED(hr)) hr = node->put_MaxValueLength(row.maxLength);
  if (SUCCEEDED(hr)) hr = node->put_VarName(varName);
  if (SUCCEEDED(hr)) hr = node->put_VarKey(varKey);
  return hr;
}

// A node's string as written to the INI file: 8-bit text, a question behind the prompt marker.
HRESULT iniValueOf(ISmbiosNode* node, std::string& keyword, std::string& value) {
  CComBSTR text, key;
  VARIANT_BOOL prompt = VARIANT_FALSE;
  HRESULT hr = node->get_IniKeyword(&key);
  if (SUCCEEDED(hr)) hr = node->get_Value(&text);
  if (SUCCEEDED(hr)) hr = node->get_Prompt(&prompt);
  if (FAILED(hr)) return hr;
  keyword = utf16ToAnsi(key.view());
  value = (prompt ? std::string(CSmbiosList::kPromptMarker) : std::string()) + utf16ToAnsi(text.view());
  return S_OK;
}

}  // namespace

HRESULT CSmbiosList::FinalConstruct() {
  const HRESULT hr = InitList();
  if (FAILED(hr)) return hr;
  m_cursor = 0;
  m_bValid = VARIANT_TRUE;
  m_bRequiresSave = VARIANT_TRUE;
  m_bstrName = u"";
  m_bstrHelpString = u"";
  return m_bstrName && m_bstrHelpString ? S_OK : E_OUTOFMEMORY;
}

HRESULT CSmbiosList::InitList() {
  if (!m_elements.empty()) return E_FAIL;
  try {
    for (const SmbiosString& row : kStrings) {
      CComPtr<ISmbiosNode> node;
      const HRESULT hr = newNode(row, node);
      if (FAILED(hr)) {
        m_elements.clear();
        return hr;
      }
      m_elements.push_back(node);
    }
  } catch (const std::bad_alloc&) {
    m_elements.clear();
    return E_OUTOFMEMORY;
  }
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

HRESULT CSmbiosList::get_Count(LONG* pVal) {
  return answerIfValid(valid(), pVal, static_cast<LONG>(m_elements.size()));
}

HRESULT CSmbiosList::get_EOL(VARIANT_BOOL* pVal) {
  return answerIfValid(valid(), pVal, m_cursor >= m_elements.size() ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CSmbiosList::GetFirst(ISmbiosNode** ppNode) {
  if (!ppNode) return E_POINTER;
  *ppNode = nullptr;
  if (!valid()) return E_FAIL;
  m_cursor = 0;
  return ElementAt(m_cursor, ppNode);
}

HRESULT CSmbiosList::GetNext(ISmbiosNode** ppNode) {
  if (!ppNode) return E_POINTER;
  *ppNode = nullptr;
  if (!valid()) return E_FAIL;
  if (m_cursor >= m_elements.size()) return E_FAIL;
  ++m_cursor;
  return ElementAt(m_cursor, ppNode);
}

HRESULT CSmbiosList::ClearAllStrings() {
  const CComBSTR empty(u"");
  if (!empty) return E_OUTOFMEMORY;
  for (const CComPtr<ISmbiosNode>& node : m_elements) node->put_Value(empty);
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

HRESULT CSmbiosList::ResetAllPromptFlags() {
  for (const CComPtr<ISmbiosNode>& node : m_elements) node->put_Prompt(VARIANT_FALSE);
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

HRESULT CSmbiosList::get_Valid(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bValid); }

HRESULT CSmbiosList::get_Name(BSTR* pVal) {
  if (!pVal) return E_POINTER;
  if (!valid()) return E_FAIL;
  return node_text::copyOut(m_bstrName, pVal);
}

HRESULT CSmbiosList::put_Name(BSTR newVal) {
  return node_text::storeChange(m_bstrName, newVal, m_bRequiresSave);
}

HRESULT CSmbiosList::get_HelpString(BSTR* pVal) {
  if (!pVal) return E_POINTER;
  if (!valid()) return E_FAIL;
  return node_text::copyOut(m_bstrHelpString, pVal);
}

HRESULT CSmbiosList::put_HelpString(BSTR newVal) {
  return node_text::storeChange(m_bstrHelpString, newVal, m_bRequiresSave);
}

HRESULT CSmbiosList::WriteIni(CQuarnexParser* pParser) {
  if (!pParser) return E_POINTER;
  try {
    for (const CComPtr<ISmbiosNode>& node : m_elements) {
      std::string keyword, value;
      if (FAILED(iniValueOf(node, keyword, value))) return E_FAIL;
      int status = 0;
      if (!pParser->SetStringValue(kIniSection, keyword.c_str(), value.c_str(), &status)) return E_FAIL;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  m_cursor = m_elements.size();
  return S_OK;
}

HRESULT CSmbiosList::IsDirty() {
  if (m_bRequiresSave) return S_OK;
  for (const CComPtr<ISmbiosNode>& node : m_elements) {
    const HRESULT hr = server_common::isChildDirty(node);
    if (hr != S_FALSE) return hr;
  }
  return S_FALSE;
}

HRESULT CSmbiosList::Save(IStream* pStm, BOOL fClearDirty) {
  if (!pStm) return E_POINTER;
  try {
    HRESULT hr = server_common::writeVersion(pStm, server_common::kVersion10);
    if (SUCCEEDED(hr)) hr = IPersistStreamInit_Save(pStm, fClearDirty, GetPropertyMap());
    if (SUCCEEDED(hr)) hr = server_common::writeString(pStm, m_bstrHelpString);
    if (SUCCEEDED(hr)) hr = server_common::writeString(pStm, m_bstrName);
    // A record without its count could not be read back, so its failure counts too.
    if (SUCCEEDED(hr)) hr = server_common::writeU32(pStm, static_cast<ULONG>(m_elements.size()));
    for (std::size_t i = 0; SUCCEEDED(hr) && i < m_elements.size(); ++i)
      hr = server_common::saveChild(m_elements[i], pStm, fClearDirty);
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSmbiosList::ClearDirtyFlags() {
  m_bRequiresSave = VARIANT_FALSE;
  for (const CComPtr<ISmbiosNode>& node : m_elements) {
    const HRESULT hr = server_common::clearChildDirtyFlags(node);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CSmbiosList::Load(IStream* pStm) {
  if (!pStm) return E_POINTER;
  try {
    return loadRecord(pStm);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSmbiosList::loadRecord(IStream* pStm) {
  float version = 0;
  HRESULT hr = server_common::readVersion(pStm, server_common::kVersion10, &version);
  if (FAILED(hr)) return hr;
  hr = IPersistStreamInit_Load(pStm, GetPropertyMap());
  if (FAILED(hr)) return hr;
  m_bValid = m_bValid ? VARIANT_TRUE : VARIANT_FALSE;
  hr = server_common::readString(pStm, m_bstrHelpString);
  if (SUCCEEDED(hr)) hr = server_common::readString(pStm, m_bstrName);
  ULONG count = 0;
  if (SUCCEEDED(hr)) hr = server_common::readU32(pStm, &count);
  if (FAILED(hr)) return hr;
  // The nodes come from the table; a record cannot add any.
  if (count > m_elements.size()) return E_FAIL;
  for (ULONG i = 0; i < count; ++i) {
    hr = server_common::loadChild(m_elements[i], pStm);
    if (FAILED(hr)) return hr;
  }
  m_cursor = 0;
  return S_OK;
}

HRESULT CSmbiosList::GetSizeMax(ULARGE_INTEGER* pcbSize) {
  if (!pcbSize) return E_POINTER;
  ULONGLONG size = 4 + propertyBlockSize(GetPropertyMap()) + smbios_record::stringFormSize(m_bstrHelpString) +
                   smbios_record::stringFormSize(m_bstrName) + 4;
  for (const CComPtr<ISmbiosNode>& node : m_elements) {
    CComQIPtr<IPersistStreamInit> persist(node);
    ULARGE_INTEGER part{};
    if (!persist || FAILED(persist->GetSizeMax(&part))) return E_FAIL;
    size += part.QuadPart;
  }
  pcbSize->QuadPart = size;
  return S_OK;
}
