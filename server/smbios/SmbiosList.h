#pragma once
// The eight SMBIOS strings of a workspace, in their fixed order, created from
// the fixed table when the list is created.

#include <cstddef>

#include "platform/ComBSTR.h"
#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/InterfaceMap.h"
#include "platform/PersistStreamInitImpl.h"
#include "platform/SupportErrorInfo.h"
#include "server/common/DirtyFlags.h"
#include "server/common/IteratorToCComPtr.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

class CQuarnexParser;

class CSmbiosList : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CSmbiosList, &CLSID_SmbiosList>,
                    public IDispatchImpl<ISmbiosList>,
                    public CIteratorToCComPtr<ISmbiosNode>,
                    public ISupportErrorInfoImpl<&IID_ISmbiosList>,
                    public IPersistStreamInitImpl<CSmbiosList>,
                    public IClearDirtyFlags {
  QRN_COM_MAP(ISmbiosList, InterfaceVia<IDispatch, ISmbiosList>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags)

 public:
  static constexpr char kIniSection[] = "SMBIOS.Values";
  static constexpr char kPromptMarker[] = "$PROMPT$, ";

  BEGIN_PROP_MAP(CSmbiosList)
  PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
  PROP_DATA_ENTRY("Valid", m_bValid, VT_BOOL)
  END_PROP_MAP()

  HRESULT FinalConstruct();
  void FinalRelease() {}
  // Sets every string's key in "SMBIOS.Values"; E_POINTER without a writer,
  // E_FAIL when the writer refuses a key. The cursor ends past the last node.
  virtual HRESULT WriteIni(CQuarnexParser* pParser);

  // ISmbiosList
  HRESULT get_Count(LONG* pVal) override;
  HRESULT get_EOL(VARIANT_BOOL* pVal) override;
  HRESULT GetFirst(ISmbiosNode** ppNode) override;
  HRESULT GetNext(ISmbiosNode** ppNode) override;
  HRESULT ClearAllStrings() override;
  HRESULT ResetAllPromptFlags() override;
  HRESULT InitList() override;
  HRESULT get_Valid(VARIANT_BOOL* pVal) override;
  HRESULT get_Name(BSTR* pVal) override;
  HRESULT put_Name(BSTR newVal) override;
  HRESULT get_HelpString(BSTR* pVal) override;
  HRESULT put_HelpString(BSTR newVal) override;

  // IPersistStreamInit: version, property block, help string, name, node
  // count, then the first `count` nodes' records.
  HRESULT IsDirty() override;
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
  HRESULT Load(IStream* pStm) override;
  HRESULT ClearDirtyFlags() override;
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;

  VARIANT_BOOL m_bRequiresSave = VARIANT_TRUE;
  VARIANT_BOOL m_bValid = VARIANT_TRUE;
  CComBSTR m_bstrName;
  CComBSTR m_bstrHelpString;

 private:
  bool valid() const noexcept { return m_bValid == VARIANT_TRUE; }
  HRESULT loadRecord(IStream* pStm);

  std::size_t m_cursor = 0;
};
