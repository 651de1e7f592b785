#include "server/setup/SettingList.h"

#include "server/setup/SettingNode.h"

HRESULT CSettingList::NewElement(ISettingNode** ppElement) { return CSettingNode::CreateInstance(ppElement); }

namespace {

// The server's own setting behind an element; null for an object of another
// implementation that a client appended.
CSettingNode* ownSetting(ISettingNode* setting) {
  CComPtr<IPersistStreamInit> persist;
  CLSID clsid{};
  if (FAILED(setting->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist))) ||
      FAILED(persist->GetClassID(&clsid)) || clsid != CLSID_SettingNode)
    return nullptr;
  return static_cast<CSettingNode*>(setting);
}

}  // namespace

HRESULT CSettingList::PassToSettings(IUnknown* pArg) {
  if (!pArg) return E_POINTER;
  for (const CComPtr<ISettingNode>& setting : Elements()) {
    if (CSettingNode* own = ownSetting(setting)) own->AcceptFromList(pArg);
  }
  MoveCursorToEnd();
  return S_OK;
}
