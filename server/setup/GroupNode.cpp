/*
 * Implements a group of the setup tree that holds its child groups and its settings in two lists
 * and persists them with itself as one record. FinalConstruct creates both lists, and the other
 * methods rely on them. Save writes the name and then the two lists in the order in which
 * loadRecord reads them back, so a change to one needs the same change in the other and in
 * GetSizeMax. The persistence methods first build a GroupNesting and answer E_FAIL when it reports
 * the tree as too deep.
 */
#include "server/setup/GroupNode.h"

#include <new>

#include "server/common/DirtyFlags.h"
#include "server/common/NodeText.h"
#include "server/common/OutValue.h"
#include "server/common/SetupRecord.h"
#include "server/setup/GroupList.h"
#include "server/setup/GroupNesting.h"
#include "server/setup/SettingList.h"
#include "server/setup/StoredChoices.h"

namespace {

// Serves both list types, as it needs only get_Count. When the count fails, the caller's value
// stays untouched.
HRESULT hasElements(auto* list, VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  LONG count = 0;
  const HRESULT hr = list->get_Count(&count);
  if (FAILED(hr)) return hr;
  *pVal = count > 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace

HRESULT CGroupNode::FinalConstruct() {
  HRESULT hr = CGroupList::CreateInstance(&m_spChildList);
  if (FAILED(hr)) return hr;
  hr = CSettingList::CreateInstance(&m_spSettingList);
  if (FAILED(hr)) return hr;
  m_bValid = VARIANT_TRUE;
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

HRESULT CGroupNode::AppendChild(IGroupNode* pChild) {
  // Set before the append, so the group counts as changed even when the list refuses the element.
  m_bRequiresSave = VARIANT_TRUE;
  return m_spChildList->Append(pChild);
}

HRESULT CGroupNode::AppendSetting(ISettingNode* pSetting) {
  m_bRequiresSave = VARIANT_TRUE;
  return m_spSettingList->Append(pSetting);
}

HRESULT CGroupNode::get_Name(BSTR* pVal) { return node_text::copyOut(m_bstrName, pVal); }

HRESULT CGroupNode::put_Name(BSTR newVal) {
  return node_text::storeChange(m_bstrName, newVal, m_bRequiresSave);
}

HRESULT CGroupNode::get_HasSettings(VARIANT_BOOL* pVal) { return hasElements(m_spSettingList.p, pVal); }

HRESULT CGroupNode::get_HasChildren(VARIANT_BOOL* pVal) { return hasElements(m_spChildList.p, pVal); }

HRESULT CGroupNode::get_SettingList(ISettingList** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  // Only exactly -1 counts as valid. The flag is in the property map, so a loaded record can
  // change it; the caller then gets E_FAIL with a null pointer.
  if (!valid()) return E_FAIL;
  return m_spSettingList.CopyTo(pVal);
}

HRESULT CGroupNode::get_ChildList(IGroupList** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  if (!valid()) return E_FAIL;
  return m_spChildList.CopyTo(pVal);
}

HRESULT CGroupNode::get_Valid(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bValid); }

HRESULT CGroupNode::IsDirty() {
  // S_OK means dirty and S_FALSE clean, so a raised flag settles the answer without walking the
  // lists.
  if (m_bRequiresSave) return S_OK;
  const setup_record::GroupNesting nesting;
  if (nesting.tooDeep()) return E_FAIL;
  const HRESULT hr = server_common::isChildDirty(m_spChildList);
  // Only a clean child list leads on to the settings; both "dirty" and a failure are final here.
  if (hr != S_FALSE) return hr;
  return server_common::isChildDirty(m_spSettingList);
}

HRESULT CGroupNode::Save(IStream* pStm, BOOL fClearDirty) {
  if (!pStm) return E_POINTER;
  // A tree that could not be read back is not written.
  const setup_record::GroupNesting nesting;
  if (nesting.tooDeep()) return E_FAIL;
  try {
    // The head is gathered in memory first, so running out of memory while composing it leaves the
    // stream unwritten.
    RecordBuffer head;
    server_common::appendHead(head, *this, server_common::kVersion10);
    server_common::appendString(head, m_bstrName);
    HRESULT hr = IPersistStreamInit_WriteRecord(head, pStm, fClearDirty);
    if (SUCCEEDED(hr)) hr = server_common::saveChild(m_spChildList, pStm, fClearDirty);
    if (SUCCEEDED(hr)) hr = server_common::saveChild(m_spSettingList, pStm, fClearDirty);
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CGroupNode::GetSizeMax(ULARGE_INTEGER* pcbSize) {
  if (!pcbSize) return E_POINTER;
  const setup_record::GroupNesting nesting;
  if (nesting.tooDeep()) return E_FAIL;
  ULONGLONG size = 4 + propertyBlockSize(GetPropertyMap()) + server_common::stringFormSize(m_bstrName);
  HRESULT hr = server_common::addChildSize(m_spChildList, size);
  if (SUCCEEDED(hr)) hr = server_common::addChildSize(m_spSettingList, size);
  // The caller's value is set only once both lists have added their sizes.
  if (SUCCEEDED(hr)) pcbSize->QuadPart = size;
  return hr;
}

HRESULT CGroupNode::ClearDirtyFlags() {
  const setup_record::GroupNesting nesting;
  if (nesting.tooDeep()) return E_FAIL;
  // Lowered only after the depth check, so a tree refused as too deep keeps this group's flag.
  m_bRequiresSave = VARIANT_FALSE;
  const HRESULT hr = server_common::clearChildDirtyFlags(m_spChildList);
  return FAILED(hr) ? hr : server_common::clearChildDirtyFlags(m_spSettingList);
}

HRESULT CGroupNode::Load(IStream* pStm) {
  if (!pStm) return E_POINTER;
  const setup_record::GroupNesting nesting;
  // Both objects live until loadRecord has returned, and so span the loading of everything below
  // this group.
  const setup_record::StoredChoices choices;
  if (nesting.tooDeep()) return E_FAIL;
  try {
    return loadRecord(pStm);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Each part is read only if the one before it succeeded, because the stream position depends on
// it. Nothing is rolled back: if the child list fails, the name already read stays in the group.
HRESULT CGroupNode::loadRecord(IStream* pStm) {
  float version = 0;
  HRESULT hr = server_common::readVersion(pStm, server_common::kVersion10, &version);
  if (SUCCEEDED(hr)) hr = IPersistStreamInit_Load(pStm, GetPropertyMap());
  if (SUCCEEDED(hr)) hr = server_common::readString(pStm, m_bstrName);
  if (SUCCEEDED(hr)) hr = server_common::loadChild(m_spChildList, pStm);
  if (SUCCEEDED(hr)) hr = server_common::loadChild(m_spSettingList, pStm);
  return hr;
}
