// The group record, version 1.0: name, tag, then the child list and the
// setting list, each behind a byte that says whether it follows.

#include <new>

#include "server/common/DirtyFlags.h"
#include "server/common/SetupRecord.h"
#include "server/fancontrol/CoThermGroup.h"
#include "server/fancontrol/CoThermGroupList.h"
#include "server/fancontrol/CoThermSettingList.h"
#include "server/fancontrol/ThermDepthGuard.h"
#include "server/fancontrol/ThermRecord.h"

namespace {

constexpr char16_t kNoText[] = u"";

// Writes the has-list byte and, when there is one, the list's record.
HRESULT saveOptionalList(IUnknown* list, IStream* pStm, BOOL fClearDirty) {
  HRESULT hr = therm_record::writeByte(pStm, list ? 1 : 0);
  if (SUCCEEDED(hr) && list) hr = server_common::saveChild(list, pStm, fClearDirty);
  return hr;
}

// Reads the has-list byte and, when a list follows, a new list of ListClass
// into `held`; a list cut short stays attached as far as it was read.
template <class ListClass, class List>
HRESULT loadOptionalList(IStream* pStm, CComPtr<List>& held) {
  BYTE present = 0;
  HRESULT hr = therm_record::readByte(pStm, &present);
  if (FAILED(hr)) return hr;
  if (present > 1) return E_FAIL;
  if (present == 0) return S_OK;
  CComPtr<List> list;
  hr = ListClass::CreateInstance(&list.p);
  if (FAILED(hr)) return hr;
  held = list;
  return server_common::loadChild(list, pStm);
}

HRESULT sizeOf(IUnknown* object, ULONGLONG& size) {
  CComQIPtr<IPersistStreamInit> persist(object);
  ULARGE_INTEGER part{};
  if (!persist) return E_FAIL;
  const HRESULT hr = persist->GetSizeMax(&part);
  if (SUCCEEDED(hr)) size += part.QuadPart;
  return hr;
}

}  // namespace

HRESULT CCoThermGroup::GetClassID(CLSID* pClassID) {
  if (!pClassID) return E_POINTER;
  *pClassID = GetObjectCLSID();
  return S_OK;
}

HRESULT CCoThermGroup::IsDirty() {
  if (m_bRequiresSave) return S_OK;
  const CThermDepthGuard depth;
  if (!depth.ok()) return E_FAIL;
  HRESULT answer = S_FALSE;
  if (m_spChildren) answer = server_common::isChildDirty(m_spChildren);
  if (answer != S_OK && m_spSettings) answer = server_common::isChildDirty(m_spSettings);
  return answer;
}

HRESULT CCoThermGroup::Save(IStream* pStm, BOOL fClearDirty) {
  if (!pStm) return E_POINTER;
  const HRESULT hr = server_common::writeVersion(pStm, therm_record::kVersion10);
  if (FAILED(hr)) return hr;
  const CThermDepthGuard depth;
  try {
    if (!depth.ok() || FAILED(saveRecord(pStm, fClearDirty))) return Error(kNoText, GUID_NULL, E_FAIL);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (fClearDirty) m_bRequiresSave = FALSE;
  return S_OK;
}

HRESULT CCoThermGroup::saveRecord(IStream* pStm, BOOL fClearDirty) {
  HRESULT hr = therm_record::writeName(pStm, m_bstrName);
  if (SUCCEEDED(hr)) hr = server_common::writeU32(pStm, static_cast<ULONG>(m_lTag));
  if (SUCCEEDED(hr)) hr = saveOptionalList(m_spChildren, pStm, fClearDirty);
  if (SUCCEEDED(hr)) hr = saveOptionalList(m_spSettings, pStm, fClearDirty);
  return hr;
}

HRESULT CCoThermGroup::ClearDirtyFlags() {
  const CThermDepthGuard depth;
  if (!depth.ok()) return E_FAIL;
  for (IUnknown* list : {static_cast<IUnknown*>(m_spChildren.p), static_cast<IUnknown*>(m_spSettings.p)}) {
    if (list && FAILED(server_common::clearChildDirtyFlags(list))) return E_FAIL;
  }
  m_bRequiresSave = FALSE;
  return S_OK;
}

HRESULT CCoThermGroup::Load(IStream* pStm) {
  if (!pStm) return E_POINTER;
  float version = 0;
  const HRESULT hr = server_common::readVersion(pStm, therm_record::kVersion10, &version);
  if (FAILED(hr)) return hr;
  // A record nests one group per level: its depth is bounded like every walk of the tree.
  const CThermDepthGuard depth;
  try {
    if (!depth.ok() || FAILED(loadRecord(pStm))) return Error(kNoText, GUID_NULL, E_FAIL);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  m_bRequiresSave = FALSE;
  return S_OK;
}

HRESULT CCoThermGroup::loadRecord(IStream* pStm) {
  CComBSTR name = m_bstrName;
  ULONG tag = 0;
  HRESULT hr = therm_record::readName(pStm, name);
  if (SUCCEEDED(hr)) hr = server_common::readU32(pStm, &tag);
  if (FAILED(hr)) return hr;
  m_bstrName = std::move(name);
  m_lTag = static_cast<LONG>(tag);
  hr = loadOptionalList<CCoThermGroupList>(pStm, m_spChildren);
  if (SUCCEEDED(hr)) hr = loadOptionalList<CCoThermSettingList>(pStm, m_spSettings);
  return hr;
}

HRESULT CCoThermGroup::GetSizeMax(ULARGE_INTEGER* pcbSize) {
  if (!pcbSize) return E_POINTER;
  const CThermDepthGuard depth;
  if (!depth.ok()) return E_FAIL;
  // Version, name length, name with terminator, tag and the two has-list bytes.
  ULONGLONG size = 4 + 4 + (m_bstrName ? 2ULL * (m_bstrName.Length() + 1) : 0) + 4 + 2;
  if (m_spChildren && FAILED(sizeOf(m_spChildren, size))) return E_FAIL;
  if (m_spSettings && FAILED(sizeOf(m_spSettings, size))) return E_FAIL;
  pcbSize->QuadPart = size;
  return S_OK;
}
