#pragma once
// The settings of a setup group, in order.

#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/InterfaceMap.h"
#include "platform/PersistStreamInitImpl.h"
#include "platform/SupportErrorInfo.h"
#include "server/setup/SetupListImpl.h"

class CSettingList : public CComObjectRootEx<CComSingleThreadModel>,
                     public CComCoClass<CSettingList, &CLSID_SettingList>,
                     public CSetupListImpl<CSettingList, ISettingList, ISettingNode>,
                     public ISupportErrorInfoImpl<&IID_ISettingList>,
                     public IPersistStreamInitImpl<CSettingList> {
  QRN_COM_MAP(ISettingList, InterfaceVia<IDispatch, ISettingList>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags)

 public:
  BEGIN_PROP_MAP(CSettingList)
  PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
  PROP_DATA_ENTRY("Valid", m_bValid, VT_BOOL)
  END_PROP_MAP()

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}

  // Hands `pArg` to CSettingNode::AcceptFromList of every setting; the cursor
  // ends at the end. E_POINTER for a null argument.
  HRESULT PassToSettings(IUnknown* pArg);

  // A new CSettingNode, the element a load fills.
  static HRESULT NewElement(ISettingNode** ppElement);

  HRESULT IsDirty() override { return ListIsDirty(); }
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override { return ListSave(pStm, fClearDirty); }
  HRESULT Load(IStream* pStm) override { return ListLoad(pStm); }
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override { return ListSizeMax(pcbSize); }

  VARIANT_BOOL m_bRequiresSave = VARIANT_TRUE;
  VARIANT_BOOL m_bValid = VARIANT_TRUE;
};
