// The configuration record: version, property block, the root group's
// record, then the variable records (name, vendor GUID, size).

#include <new>
#include <utility>

#include "server/common/DirtyFlags.h"
#include "server/common/SetupRecord.h"
#include "server/release/ReleaseLimits.h"
#include "server/setup/Config.h"
#include "server/setup/GroupNode.h"
#include "server/setup/StoredChoices.h"

HRESULT CConfig::IsDirty() {
  if (m_bRequiresSave) return S_OK;
  if (!m_spDataTree) return S_FALSE;
  return server_common::isChildDirty(m_spDataTree);
}

HRESULT CConfig::Save(IStream* pStm, BOOL fClearDirty) {
  if (!pStm) return E_POINTER;
  try {
    HRESULT hr = server_common::writeVersion(pStm, server_common::kVersion10);
    if (SUCCEEDED(hr)) hr = IPersistStreamInit_Save(pStm, fClearDirty, GetPropertyMap());
    // A configuration never built has no root: an empty group stands for it,
    // so that the record can always be read back.
    CComPtr<IGroupNode> root = m_spDataTree;
    if (SUCCEEDED(hr) && !root) hr = CGroupNode::CreateInstance(&root);
    if (SUCCEEDED(hr)) hr = server_common::saveChild(root, pStm, fClearDirty);
    if (SUCCEEDED(hr)) hr = saveVariableRecords(pStm);
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CConfig::GetSizeMax(ULARGE_INTEGER* pcbSize) {
  if (!pcbSize) return E_POINTER;
  try {
    ULONGLONG size = 4 + propertyBlockSize(GetPropertyMap()) + 4;
    for (const VariableRecord& record : m_VariableRecords)
      size += server_common::stringFormSize(record.Name) + server_common::kGuidBytes + 4;
    CComPtr<IGroupNode> root = m_spDataTree;
    HRESULT hr = root ? S_OK : CGroupNode::CreateInstance(&root);
    if (SUCCEEDED(hr)) hr = server_common::addChildSize(root, size);
    if (SUCCEEDED(hr)) pcbSize->QuadPart = size;
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// A configuration without a root saves a new empty group in its place, whose
// flags go with it.
HRESULT CConfig::ClearDirtyFlags() {
  m_bRequiresSave = VARIANT_FALSE;
  return m_spDataTree ? server_common::clearChildDirtyFlags(m_spDataTree) : S_OK;
}

HRESULT CConfig::saveVariableRecords(IStream* pStm) const {
  HRESULT hr = server_common::writeU32(pStm, static_cast<ULONG>(m_VariableRecords.size()));
  for (const VariableRecord& record : m_VariableRecords) {
    if (SUCCEEDED(hr)) hr = server_common::writeString(pStm, record.Name);
    if (SUCCEEDED(hr)) hr = server_common::writeGuid(pStm, record.VendorGuid);
    if (SUCCEEDED(hr)) hr = server_common::writeU32(pStm, record.Size);
  }
  return hr;
}

// Loads into this object and, when anything fails, puts back the state it
// had: a damaged workspace file must not leave half a tree behind.
HRESULT CConfig::Load(IStream* pStm) {
  if (!pStm) return E_POINTER;
  const setup_record::StoredChoices choices;
  HRESULT hr = E_OUTOFMEMORY;
  try {
    const VARIANT_BOOL requiresSave = m_bRequiresSave;
    const VARIANT_BOOL valid = m_bValid;
    const ULONG maxHide = m_ulMaxNumHideSettings;
    const ULONG maxLock = m_ulMaxNumLockSettings;
    const ULONG numVariableData = m_ulNumVariableData;
    CComPtr<IGroupNode> root = m_spDataTree;
    std::vector<VariableRecord> records = m_VariableRecords;
    hr = loadRecord(pStm);
    if (FAILED(hr)) {
      m_bRequiresSave = requiresSave;
      m_bValid = valid;
      m_ulMaxNumHideSettings = maxHide;
      m_ulMaxNumLockSettings = maxLock;
      m_ulNumVariableData = numVariableData;
      m_spDataTree = root;
      m_VariableRecords = std::move(records);
    }
  } catch (const std::bad_alloc&) {
  }
  return hr;
}

HRESULT CConfig::loadRecord(IStream* pStm) {
  float version = 0;
  HRESULT hr = server_common::readVersion(pStm, server_common::kVersion10, &version);
  if (SUCCEEDED(hr)) hr = IPersistStreamInit_Load(pStm, GetPropertyMap());
  CComPtr<IGroupNode> root;
  if (SUCCEEDED(hr)) hr = CGroupNode::CreateInstance(&root);
  if (SUCCEEDED(hr)) hr = server_common::loadChild(root, pStm);
  if (SUCCEEDED(hr)) m_spDataTree = root;
  if (SUCCEEDED(hr)) hr = loadVariableRecords(pStm);
  return hr;
}

HRESULT CConfig::loadVariableRecords(IStream* pStm) {
  ULONG count = 0;
  HRESULT hr = server_common::readU32(pStm, &count);
  if (FAILED(hr)) return hr;
  std::size_t totalSize = 0;
  for (ULONG i = 0; i < count; ++i) {
    VariableRecord record;
    hr = server_common::readString(pStm, record.Name);
    if (SUCCEEDED(hr)) hr = server_common::readGuid(pStm, &record.VendorGuid);
    if (SUCCEEDED(hr)) hr = server_common::readU32(pStm, &record.Size);
    if (FAILED(hr)) return hr;
    // The images are made at this size: no release holds a larger variable.
    if (record.Size > ReleaseLimits::VariableSize) return E_FAIL;
    totalSize += record.Size;
    if (totalSize > ReleaseLimits::VariablesTotalSize) return E_FAIL;
    m_VariableRecords.push_back(std::move(record));
  }
  return S_OK;
}
