// The walk that writes the settings of one firmware variable into its data
// and mask images: child groups first, then each group's settings in order.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include "platform/Bstr.h"
#include "platform/Persist.h"
#include "server/common/ListWalk.h"
#include "server/setup/ChoiceList.h"
#include "server/setup/ConfigImage.h"
#include "server/setup/GroupList.h"
#include "server/setup/GroupNode.h"
#include "server/setup/SettingList.h"
#include "server/setup/SettingNode.h"
#include "server/setup/SetupTreeWalk.h"

namespace {

// The server's own object behind an interface; null for another implementation.
template <class Impl, class Interface>
Impl* ownObject(Interface* object, const CLSID& clsid) {
  if (!object) return nullptr;
  CComPtr<IPersistStreamInit> persist;
  CLSID actual{};
  if (FAILED(object->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist))) ||
      FAILED(persist->GetClassID(&actual)) || actual != clsid)
    return nullptr;
  return static_cast<Impl*>(object);
}

// Visits the elements of a list in order. Own lists are read directly so
// that a client's enumeration cursor stays where it was.
template <class ListImpl, class Element, class List, class Visit>
HRESULT visitElements(List* list, const CLSID& listClsid, Visit&& visit) {
  ListImpl* own = ownObject<ListImpl>(list, listClsid);
  if (!own) return walkList<Element>(list, visit);
  if (own->m_bValid != VARIANT_TRUE) return E_FAIL;
  for (const CComPtr<Element>& element : own->Elements()) {
    const HRESULT hr = visit(element.p);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

std::u16string_view textOf(BSTR text) { return {text ? text : u"", SysStringLen(text)}; }

// Writes `width` bytes at `offset`: the mask always, the data (least
// significant byte first, 0 past the second byte) when `writeData` is set.
// A mark that does not lie wholly inside the variable is left out.
void writeMark(BYTE* pData, BYTE* pMask, ULONG size, int offset, int width, USHORT value, bool writeData) {
  if (offset < 0 || width <= 0 || offset + width > static_cast<std::int64_t>(size)) return;
  for (int i = 0; i < width; ++i) {
    const std::size_t at = static_cast<std::size_t>(offset + i);
    pMask[at] = 0xFF;
    if (writeData) pData[at] = i < 2 ? static_cast<BYTE>(value >> (8 * i)) : 0;
  }
}

// The CmosValue of the first choice whose Current is exactly -1; S_FALSE when none.
HRESULT currentValue(IChoiceList* choices, SHORT* pValue) {
  bool found = false;
  const HRESULT hr =
      visitElements<CChoiceList, IChoiceNode>(choices, CLSID_ChoiceList, [&](IChoiceNode* choice) {
        VARIANT_BOOL current = VARIANT_FALSE;
        HRESULT got = choice->get_Current(&current);
        if (FAILED(got) || current != VARIANT_TRUE) return got;
        got = choice->get_CmosValue(pValue);
        if (FAILED(got)) return got;
        found = true;
        return S_FALSE;  // stop at the first current choice
      });
  if (FAILED(hr)) return hr;
  return found ? S_OK : S_FALSE;
}

}  // namespace

// S_FALSE, with nothing written, for a setting without a current choice: the
// firmware then keeps its own value for it.
HRESULT CSettingNode::WriteVariableImage(BYTE* pData, BYTE* pMask, ULONG size) {
  if (!pData || !pMask) return E_POINTER;
  try {
    SHORT value = 0;
    const HRESULT hr = currentValue(m_spChoiceList, &value);
    if (hr != S_OK) return hr;
    writeMark(pData, pMask, size, m_sBitOffset, m_sBitSize, static_cast<USHORT>(value), true);
    if (m_bLockeable == VARIANT_TRUE)
      writeMark(pData, pMask, size, m_usLockOffset, m_usLockWidth, m_usLockValue, m_bLocked != 0);
    if (m_bHideable == VARIANT_TRUE)
      writeMark(pData, pMask, size, m_usHideOffset, m_usHideWidth, m_usHideValue, m_bHidden != 0);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CGroupNode::BuildVariableImage(const GUID& vendorGuid, BSTR variableName, BYTE* pData, BYTE* pMask,
                                       ULONG size, std::size_t level) {
  if (!pData || !pMask) return E_POINTER;
  if (setup_tree::pastDeepestTree(level)) return E_FAIL;
  try {
    HRESULT hr =
        visitElements<CGroupList, IGroupNode>(m_spChildList.p, CLSID_GroupList, [&](IGroupNode* child) {
          CGroupNode* own = ownObject<CGroupNode>(child, CLSID_GroupNode);
          return own ? own->BuildVariableImage(vendorGuid, variableName, pData, pMask, size, level + 1)
                     : S_OK;
        });
    if (FAILED(hr)) return hr;
    const std::u16string_view name = textOf(variableName);
    hr = visitElements<CSettingList, ISettingNode>(
        m_spSettingList.p, CLSID_SettingList, [&](ISettingNode* item) {
          CSettingNode* setting = ownObject<CSettingNode>(item, CLSID_SettingNode);
          if (!setting || setting->m_VariableGuid != vendorGuid ||
              textOf(setting->m_bstrVariableName) != name)
            return S_OK;
          const HRESULT written = setting->WriteVariableImage(pData, pMask, size);
          return FAILED(written) ? written : S_OK;
        });
    return FAILED(hr) ? hr : S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT config_image::buildRecordImages(IGroupNode* pRoot, const VariableRecord& record, BYTE* pData,
                                        BYTE* pMask) {
  if (!pRoot) return S_OK;
  CGroupNode* root = ownObject<CGroupNode>(pRoot, CLSID_GroupNode);
  if (!root) return S_OK;
  return root->BuildVariableImage(record.VendorGuid, record.Name, pData, pMask, record.Size);
}
