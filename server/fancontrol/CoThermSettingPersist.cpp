// The setting record, version 1.4: default and current value, the
// has-choices byte, maximum, minimum, tag, description, name, Bolded,
// Modified and the choice list. Older versions lack the last fields.

#include <new>

#include "server/common/DirtyFlags.h"
#include "server/common/SetupRecord.h"
#include "server/fancontrol/CoThermChoiceList.h"
#include "server/fancontrol/CoThermSetting.h"
#include "server/fancontrol/ThermRecord.h"
#include "server/fancontrol/ThermTexts.h"

HRESULT CCoThermSetting::GetClassID(CLSID* pClassID) {
  if (!pClassID) return E_POINTER;
  *pClassID = GetObjectCLSID();
  return S_OK;
}

HRESULT CCoThermSetting::IsDirty() {
  if (m_bRequiresSave) return S_OK;
  if (m_hasChoices == 1 && m_spChoices) return server_common::isChildDirty(m_spChoices);
  return S_FALSE;
}

HRESULT CCoThermSetting::Save(IStream* pStm, BOOL fClearDirty) {
  if (!pStm) return E_POINTER;
  const HRESULT hr = server_common::writeVersion(pStm, kVersion14);
  if (FAILED(hr)) return hr;
  try {
    if (FAILED(saveRecord(pStm, fClearDirty))) return Error(therm_text::kSettingStream, GUID_NULL, E_FAIL);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (fClearDirty) m_bRequiresSave = FALSE;
  return S_OK;
}

HRESULT CCoThermSetting::saveRecord(IStream* pStm, BOOL fClearDirty) {
  HRESULT hr = therm_record::writeVariant(pStm, m_default);
  if (SUCCEEDED(hr)) hr = therm_record::writeVariant(pStm, m_value);
  if (SUCCEEDED(hr)) hr = therm_record::writeByte(pStm, m_hasChoices);
  if (SUCCEEDED(hr)) hr = therm_record::writeVariant(pStm, m_valueMax);
  if (SUCCEEDED(hr)) hr = therm_record::writeVariant(pStm, m_valueMin);
  if (SUCCEEDED(hr)) hr = server_common::writeU32(pStm, static_cast<ULONG>(m_lTag));
  if (SUCCEEDED(hr)) hr = therm_record::writeTextVariant(pStm, m_bstrDescription);
  if (SUCCEEDED(hr)) hr = therm_record::writeTextVariant(pStm, m_bstrName);
  if (SUCCEEDED(hr)) hr = server_common::writeU16(pStm, static_cast<USHORT>(m_bBolded));
  if (SUCCEEDED(hr)) hr = server_common::writeU16(pStm, static_cast<USHORT>(m_bModified));
  if (FAILED(hr) || m_hasChoices != 1) return hr;
  if (m_spChoices) return server_common::saveChild(m_spChoices, pStm, fClearDirty);
  // A choice setting whose list was taken away is written with an empty one,
  // so that the record still reads back.
  CComPtr<IThermChoiceList> empty;
  hr = CCoThermChoiceList::CreateInstance(&empty.p);
  return FAILED(hr) ? hr : server_common::saveChild(empty, pStm, fClearDirty);
}

// Only a setting of choices writes its list; one whose list was taken away
// writes a new empty list, whose flags go with it.
HRESULT CCoThermSetting::ClearDirtyFlags() {
  if (m_hasChoices == 1 && m_spChoices && FAILED(server_common::clearChildDirtyFlags(m_spChoices)))
    return E_FAIL;
  m_bRequiresSave = FALSE;
  return S_OK;
}

HRESULT CCoThermSetting::Load(IStream* pStm) {
  if (!pStm) return E_POINTER;
  float version = 0;
  const HRESULT hr = server_common::readVersion(pStm, kVersion14, &version);
  if (FAILED(hr)) return hr;
  try {
    if (FAILED(loadRecord(pStm, version))) return Error(therm_text::kSettingStream, GUID_NULL, E_FAIL);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  m_bRequiresSave = FALSE;
  return S_OK;
}

// The fields are read into locals and stored together, so a record cut in
// them changes nothing; a choice list cut short stays attached as far as it was read.
HRESULT CCoThermSetting::loadRecord(IStream* pStm, float version) {
  CComVariant defaultValue, value, valueMax, valueMin;
  BYTE hasChoices = 0;
  ULONG tag = 0;
  CComBSTR description(u""), name;
  USHORT bolded = static_cast<USHORT>(m_bBolded), modified = 0;
  HRESULT hr = therm_record::readVariant(pStm, defaultValue);
  if (SUCCEEDED(hr)) hr = therm_record::readVariant(pStm, value);
  if (SUCCEEDED(hr)) hr = therm_record::readByte(pStm, &hasChoices);
  if (SUCCEEDED(hr) && hasChoices > 1) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = therm_record::readVariant(pStm, valueMax);
  if (SUCCEEDED(hr)) hr = therm_record::readVariant(pStm, valueMin);
  if (SUCCEEDED(hr)) hr = server_common::readU32(pStm, &tag);
  if (SUCCEEDED(hr) && version >= kVersion11) hr = therm_record::readTextVariant(pStm, description);
  if (SUCCEEDED(hr)) hr = therm_record::readTextVariant(pStm, name);
  if (SUCCEEDED(hr) && version > kVersion12) hr = server_common::readU16(pStm, &bolded);
  if (SUCCEEDED(hr) && version > kVersion13) hr = server_common::readU16(pStm, &modified);
  if (FAILED(hr)) return hr;

  m_default.Attach(&defaultValue);
  m_value.Attach(&value);
  m_hasChoices = hasChoices;
  m_valueMax.Attach(&valueMax);
  m_valueMin.Attach(&valueMin);
  m_lTag = static_cast<LONG>(tag);
  m_bstrDescription = std::move(description);
  m_bstrName = std::move(name);
  m_bBolded = static_cast<VARIANT_BOOL>(bolded);
  m_bModified = modified ? VARIANT_TRUE : VARIANT_FALSE;
  if (hasChoices != 1) return S_OK;
  CComPtr<IThermChoiceList> choices;
  hr = CCoThermChoiceList::CreateInstance(&choices.p);
  if (FAILED(hr)) return hr;
  m_spChoices = choices;
  return server_common::loadChild(choices, pStm);
}

HRESULT CCoThermSetting::GetSizeMax(ULARGE_INTEGER* pcbSize) {
  if (!pcbSize) return E_POINTER;
  // The version, has-choices byte, tag, Bolded and Modified, then the variable parts.
  ULONGLONG size = 4 + 1 + 4 + 2 + 2;
  const CComVariant description(m_bstrDescription), name(m_bstrName);
  for (const VARIANT* part :
       {static_cast<const VARIANT*>(&m_default), static_cast<const VARIANT*>(&m_value),
        static_cast<const VARIANT*>(&m_valueMax), static_cast<const VARIANT*>(&m_valueMin),
        static_cast<const VARIANT*>(&description), static_cast<const VARIANT*>(&name)}) {
    ULONG partSize = 0;
    if (FAILED(GetVariantSizeMax(*part, &partSize))) return E_FAIL;
    size += partSize;
  }
  if (m_hasChoices == 1) {
    ULARGE_INTEGER list{};
    list.QuadPart = 12;
    CComQIPtr<IPersistStreamInit> persist(m_spChoices);
    if (persist && FAILED(persist->GetSizeMax(&list))) return E_FAIL;
    size += list.QuadPart;
  }
  pcbSize->QuadPart = size;
  return S_OK;
}
