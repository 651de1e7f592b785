// The setting record: version 1.3 is written; 1.0 to 1.2 are read too.
// Records up to 1.2 carry two meaningless bytes after the choice list;
// records up to 1.1 end after the variable size.

#include <array>
#include <new>

#include "server/common/DirtyFlags.h"
#include "server/common/SetupRecord.h"
#include "server/setup/SettingNode.h"
#include "server/setup/StoredChoices.h"

namespace {

constexpr std::size_t kTailFieldCount = 10;
constexpr BYTE kReservedByte = 0;

}  // namespace

HRESULT CSettingNode::IsDirty() {
  if (m_bRequiresSave) return S_OK;
  return server_common::isChildDirty(m_spChoiceList);
}

// Two records around the choice list's, each written in one piece.
HRESULT CSettingNode::Save(IStream* pStm, BOOL fClearDirty) {
  if (!pStm) return E_POINTER;
  try {
    using namespace server_common;
    RecordBuffer head;
    appendHead(head, *this, kVersion13);
    appendString(head, m_bstrBiosKeyword);
    appendString(head, m_bstrName);
    appendString(head, m_bstrHelpString);
    HRESULT hr = IPersistStreamInit_WriteRecord(head, pStm, fClearDirty);
    if (FAILED(hr)) return hr;
    hr = saveChild(m_spChoiceList, pStm, fClearDirty);
    if (FAILED(hr)) return hr;
    RecordBuffer tail;
    appendString(tail, m_bstrVariableName);
    appendGuid(tail, m_VariableGuid);
    tail.bytes(&kReservedByte, 1);
    tail.u32le(m_ulVariableSize);
    const std::array<USHORT, kTailFieldCount> fields{
        bitsOf(m_bLockeable), bitsOf(m_bHideable), m_usLockOffset, m_usHideOffset, m_usReserved1,
        m_usReserved2,        m_usLockValue,       m_usHideValue,  m_usLockWidth,  m_usHideWidth};
    for (USHORT field : fields) tail.u16le(field);
    return tail.writeTo(pStm);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSettingNode::GetSizeMax(ULARGE_INTEGER* pcbSize) {
  if (!pcbSize) return E_POINTER;
  using namespace server_common;
  ULONGLONG size = 4 + propertyBlockSize(GetPropertyMap()) + stringFormSize(m_bstrBiosKeyword) +
                   stringFormSize(m_bstrName) + stringFormSize(m_bstrHelpString) +
                   stringFormSize(m_bstrVariableName) + kGuidBytes + 1 + 4 + 2 * kTailFieldCount;
  const HRESULT hr = addChildSize(m_spChoiceList, size);
  if (SUCCEEDED(hr)) pcbSize->QuadPart = size;
  return hr;
}

HRESULT CSettingNode::ClearDirtyFlags() {
  m_bRequiresSave = VARIANT_FALSE;
  return server_common::clearChildDirtyFlags(m_spChoiceList);
}

HRESULT CSettingNode::Load(IStream* pStm) {
  if (!pStm) return E_POINTER;
  const setup_record::StoredChoices choices;
  try {
    return loadRecord(pStm);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSettingNode::loadRecord(IStream* pStm) {
  using namespace server_common;
  float version = 0;
  HRESULT hr = readVersion(pStm, kVersion13, &version);
  if (SUCCEEDED(hr)) hr = IPersistStreamInit_Load(pStm, GetPropertyMap());
  if (SUCCEEDED(hr)) hr = readString(pStm, m_bstrBiosKeyword);
  if (SUCCEEDED(hr)) hr = readString(pStm, m_bstrName);
  if (SUCCEEDED(hr)) hr = readString(pStm, m_bstrHelpString);
  if (SUCCEEDED(hr)) hr = loadChild(m_spChoiceList, pStm);
  if (SUCCEEDED(hr) && version <= kVersion12) hr = skipBytes(pStm, 2);
  if (SUCCEEDED(hr)) hr = readString(pStm, m_bstrVariableName);
  if (SUCCEEDED(hr)) hr = readGuid(pStm, &m_VariableGuid);
  if (SUCCEEDED(hr)) hr = skipBytes(pStm, 1);
  if (SUCCEEDED(hr)) hr = readU32(pStm, &m_ulVariableSize);
  if (FAILED(hr) || version <= kVersion11) return hr;

  std::array<USHORT, kTailFieldCount> tail{};
  for (USHORT& field : tail) {
    hr = readU16(pStm, &field);
    if (FAILED(hr)) return hr;
  }
  m_bLockeable = signedOf(tail[0]);
  m_bHideable = signedOf(tail[1]);
  m_usLockOffset = tail[2];
  m_usHideOffset = tail[3];
  m_usReserved1 = tail[4];
  m_usReserved2 = tail[5];
  m_usLockValue = tail[6];
  m_usHideValue = tail[7];
  m_usLockWidth = tail[8];
  m_usHideWidth = tail[9];
  return S_OK;
}
