/*
 * Owns the root group of a fan-control tree and forwards defaults, INI output and persistence to
 * it. FinalConstruct has the builder make the tree, which the other methods reach through
 * m_spRoot. The stream record is a version, one byte telling whether a tree follows, and then the
 * root's own record; Save, Load and GetSizeMax must agree on this layout. The object counts as
 * dirty when its own flag is set or the root says so.
 */
#include "server/fancontrol/CoTherm.h"

#include "server/common/DirtyFlags.h"
#include "server/common/SetupRecord.h"
#include "server/fancontrol/CoThermGroup.h"
#include "server/fancontrol/ThermRecord.h"
#include "server/fancontrol/ThermTexts.h"

HRESULT CCoTherm::FinalConstruct() {
  CComPtr<IThermGroup> root;
  if (FAILED(m_builder.Build(&root)) || !root) return Error(therm_text::kTreeError, GUID_NULL, E_FAIL);
  // The cast requires the builder's root to be a CCoThermGroup.
  if (FAILED(static_cast<CCoThermGroup*>(root.p)->SetName(kRootName)))
    return Error(therm_text::kTreeError, GUID_NULL, E_FAIL);
  m_spRoot = root;
  // A newly built tree is not stored anywhere yet, so it starts out dirty.
  m_bRequiresSave = TRUE;
  return S_OK;
}

void CCoTherm::FinalRelease() { m_spRoot.Release(); }

HRESULT CCoTherm::get_DataTree(IThermGroup** pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointerMethod, GUID_NULL, E_POINTER);
  *pVal = nullptr;
  if (!m_spRoot) return Error(therm_text::kTreeError, GUID_NULL, E_FAIL);
  return m_spRoot.CopyTo(pVal);
}

HRESULT CCoTherm::RestoreTavixDefaults() {
  if (!m_spRoot) return E_FAIL;
  return m_spRoot->RestoreTavixDefaults();
}

HRESULT CCoTherm::WriteIni(CQuarnexParser* parser) {
  if (!parser) return Error(therm_text::kInvalidPointerMethod, GUID_NULL, E_POINTER);
  if (!m_spRoot) return Error(therm_text::kNoTree, GUID_NULL, E_FAIL);
  return m_builder.WriteIniTree(m_spRoot, parser);
}

HRESULT CCoTherm::GetClassID(CLSID* pClassID) {
  if (!pClassID) return E_POINTER;
  *pClassID = GetObjectCLSID();
  return S_OK;
}

HRESULT CCoTherm::IsDirty() {
  if (m_bRequiresSave) return S_OK;
  // The root is asked only when the own flag is clear; without a root the answer is unchanged.
  return m_spRoot ? server_common::isChildDirty(m_spRoot) : S_FALSE;
}

HRESULT CCoTherm::Save(IStream* pStm, BOOL fClearDirty) {
  if (!pStm) return E_POINTER;
  HRESULT hr = server_common::writeVersion(pStm, therm_record::kVersion10);
  if (FAILED(hr)) return hr;
  if (FAILED(therm_record::writeByte(pStm, m_spRoot ? 1 : 0))) return E_FAIL;
  if (m_spRoot && FAILED(server_common::saveChild(m_spRoot, pStm, fClearDirty))) return E_FAIL;
  // Reached only once the whole record is written, so a failed save leaves this flag set.
  if (fClearDirty) m_bRequiresSave = FALSE;
  return S_OK;
}

HRESULT CCoTherm::ClearDirtyFlags() {
  if (m_spRoot && FAILED(server_common::clearChildDirtyFlags(m_spRoot))) return E_FAIL;
  m_bRequiresSave = FALSE;
  return S_OK;
}

HRESULT CCoTherm::Load(IStream* pStm) {
  if (!pStm) return E_POINTER;
  float version = 0;
  HRESULT hr = server_common::readVersion(pStm, therm_record::kVersion10, &version);
  if (FAILED(hr)) return hr;
  BYTE hasTree = 0;
  // Any byte other than 0 or 1 is refused as a damaged record.
  if (FAILED(therm_record::readByte(pStm, &hasTree)) || hasTree > 1) return E_FAIL;
  if (hasTree == 1) {
    CComPtr<IThermGroup> root;
    if (FAILED(CCoThermGroup::CreateInstance(&root.p))) return E_FAIL;
    // The partly read group stays the root when its record fails.
    m_spRoot = root;
    if (FAILED(server_common::loadChild(root, pStm))) return E_FAIL;
  }
  m_bRequiresSave = FALSE;
  return S_OK;
}

HRESULT CCoTherm::GetSizeMax(ULARGE_INTEGER* pcbSize) {
  if (!pcbSize) return E_POINTER;
  ULARGE_INTEGER root{};
  if (m_spRoot) {
    CComQIPtr<IPersistStreamInit> persist(m_spRoot);
    if (!persist || FAILED(persist->GetSizeMax(&root))) return E_FAIL;
  }
  // Version and tree byte take 5 bytes; without a root that is the whole size.
  pcbSize->QuadPart = 4 + 1 + root.QuadPart;
  return S_OK;
}
