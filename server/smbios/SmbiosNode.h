#pragma once
// One SMBIOS string of a workspace: its fixed name, INI keyword, maximum
// length and firmware-variable name, and the text the builder gave it, which
// is a question for the end user when Prompt is set.

#include "platform/ComBSTR.h"
#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/InterfaceMap.h"
#include "platform/PersistStreamInitImpl.h"
#include "platform/SupportErrorInfo.h"
#include "server/common/DirtyFlags.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

class CSmbiosNode : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CSmbiosNode, &CLSID_SmbiosNode>,
                    public IDispatchImpl<ISmbiosNode>,
                    public ISupportErrorInfoImpl<&IID_ISmbiosNode>,
                    public IPersistStreamInitImpl<CSmbiosNode>,
                    public IClearDirtyFlags {
  QRN_COM_MAP(ISmbiosNode, InterfaceVia<IDispatch, ISmbiosNode>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags)

 public:
  // The longest question kept whole: written after "$PROMPT$, " it makes the
  // 79 characters an INI reader keeps of a value. A longer one is cut to it.
  static constexpr unsigned kPromptMaxLength = 69;

  BEGIN_PROP_MAP(CSmbiosNode)
  PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
  PROP_DATA_ENTRY("Valid", m_bValid, VT_BOOL)
  PROP_DATA_ENTRY("Prompt", m_bPrompt, VT_BOOL)
  PROP_DATA_ENTRY("MaxLength", m_sMaxValueLength, VT_I2)
  END_PROP_MAP()

  HRESULT FinalConstruct();
  void FinalRelease() {}

  // ISmbiosNode
  HRESULT get_DisplayName(BSTR* pVal) override;
  HRESULT put_DisplayName(BSTR newVal) override;
  HRESULT get_Value(BSTR* pVal) override;
  HRESULT put_Value(BSTR newVal) override;
  HRESULT get_Prompt(VARIANT_BOOL* pVal) override;
  HRESULT put_Prompt(VARIANT_BOOL newVal) override;
  HRESULT get_Valid(VARIANT_BOOL* pVal) override;
  HRESULT get_IniKeyword(BSTR* pVal) override;
  HRESULT put_IniKeyword(BSTR newVal) override;
  HRESULT get_HelpString(BSTR* pVal) override;
  HRESULT put_HelpString(BSTR newVal) override;
  HRESULT get_MaxValueLength(SHORT* pVal) override;
  HRESULT put_MaxValueLength(SHORT newVal) override;
  HRESULT get_VarName(BSTR* pVal) override;
  HRESULT put_VarName(BSTR newVal) override;
  HRESULT get_VarKey(BSTR* pVal) override;
  HRESULT put_VarKey(BSTR newVal) override;

  // IPersistStreamInit: version, property block, value.
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
  HRESULT Load(IStream* pStm) override;
  // IClearDirtyFlags: the node has no child records.
  HRESULT ClearDirtyFlags() override {
    m_bRequiresSave = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;

  VARIANT_BOOL m_bRequiresSave = VARIANT_TRUE;
  VARIANT_BOOL m_bValid = VARIANT_TRUE;
  VARIANT_BOOL m_bPrompt = VARIANT_FALSE;
  SHORT m_sMaxValueLength = 0;
  CComBSTR m_bstrDisplayName;
  CComBSTR m_bstrValue;
  CComBSTR m_bstrHelpString;
  CComBSTR m_bstrIniKeyword;
  CComBSTR m_bstrVarName;
  CComBSTR m_bstrVarKey;

 private:
  bool valid() const noexcept { return m_bValid == VARIANT_TRUE; }
};
