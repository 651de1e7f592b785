#pragma once
// One choice of a setup setting: its text, the value it writes into the
// firmware variable, and whether it is the release's default and the
// setting's current choice.

#include "platform/ComBSTR.h"
#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/InterfaceMap.h"
#include "platform/PersistStreamInitImpl.h"
#include "platform/SupportErrorInfo.h"
#include "server/common/DirtyFlags.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

class CChoiceNode : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CChoiceNode, &CLSID_ChoiceNode>,
                    public IDispatchImpl<IChoiceNode>,
                    public ISupportErrorInfoImpl<&IID_IChoiceNode>,
                    public IPersistStreamInitImpl<CChoiceNode>,
                    public IClearDirtyFlags {
  QRN_COM_MAP(IChoiceNode, InterfaceVia<IDispatch, IChoiceNode>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags)

 public:
  BEGIN_PROP_MAP(CChoiceNode)
  PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
  PROP_DATA_ENTRY("Valid", m_bValid, VT_BOOL)
  PROP_DATA_ENTRY("Current", m_bCurrent, VT_BOOL)
  PROP_DATA_ENTRY("Default", m_bDefault, VT_BOOL)
  PROP_DATA_ENTRY("CmosValue", m_sCmosValue, VT_I2)
  END_PROP_MAP()

  HRESULT FinalConstruct();
  void FinalRelease();

  // IChoiceNode
  HRESULT get_Name(BSTR* pVal) override;
  HRESULT put_Name(BSTR newVal) override;
  HRESULT get_Default(VARIANT_BOOL* pVal) override;
  HRESULT get_Current(VARIANT_BOOL* pVal) override;
  HRESULT put_Current(VARIANT_BOOL newVal) override;
  HRESULT get_Valid(VARIANT_BOOL* pVal) override;
  HRESULT get_CmosValue(SHORT* pVal) override;
  HRESULT put_CmosValue(SHORT newVal) override;

  // Marks the release's default choice; the value is stored unchanged.
  HRESULT SetDefault(VARIANT_BOOL bDefault);

  // IPersistStreamInit: version, property block, name.
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
  HRESULT Load(IStream* pStm) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;
  // IClearDirtyFlags: the node has no child records.
  HRESULT ClearDirtyFlags() override {
    m_bRequiresSave = VARIANT_FALSE;
    return S_OK;
  }

  VARIANT_BOOL m_bRequiresSave = VARIANT_TRUE;
  VARIANT_BOOL m_bValid = VARIANT_TRUE;
  VARIANT_BOOL m_bCurrent = VARIANT_FALSE;
  VARIANT_BOOL m_bDefault = VARIANT_FALSE;
  SHORT m_sCmosValue = 0;
  CComBSTR m_bstrName;

 private:
  bool valid() const noexcept { return m_bValid == VARIANT_TRUE; }
};
