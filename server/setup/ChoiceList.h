#pragma once
// The choices of a setup setting, in order.

#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/InterfaceMap.h"
#include "platform/PersistStreamInitImpl.h"
#include "platform/SupportErrorInfo.h"
#include "server/setup/SetupListImpl.h"

class CChoiceList : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CChoiceList, &CLSID_ChoiceList>,
                    public CSetupListImpl<CChoiceList, IChoiceList, IChoiceNode>,
                    public ISupportErrorInfoImpl<&IID_IChoiceList>,
                    public IPersistStreamInitImpl<CChoiceList> {
  QRN_COM_MAP(IChoiceList, InterfaceVia<IDispatch, IChoiceList>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags)

 public:
  BEGIN_PROP_MAP(CChoiceList)
  PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
  PROP_DATA_ENTRY("Valid", m_bValid, VT_BOOL)
  END_PROP_MAP()

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}

  // Stores the value unchanged: only exactly -1 keeps the list usable.
  HRESULT put_Valid(VARIANT_BOOL newVal) override;

  // A new CChoiceNode, the element a load fills.
  static HRESULT NewElement(IChoiceNode** ppElement);

  HRESULT IsDirty() override { return ListIsDirty(); }
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override { return ListSave(pStm, fClearDirty); }
  HRESULT Load(IStream* pStm) override { return ListLoad(pStm); }
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override { return ListSizeMax(pcbSize); }

  VARIANT_BOOL m_bRequiresSave = VARIANT_TRUE;
  VARIANT_BOOL m_bValid = VARIANT_TRUE;
};
