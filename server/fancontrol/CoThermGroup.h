#pragma once
// A node of the fan-control tree: a name, a tag, and optionally a list of
// child groups and a list of settings.

#include "platform/ComBSTR.h"
#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/ComPtr.h"
#include "platform/InterfaceMap.h"
#include "platform/Persist.h"
#include "platform/SupportErrorInfo.h"
#include "server/common/DirtyFlags.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

class CCoThermGroup : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CCoThermGroup, &CLSID_CoThermGroup>,
                      public IDispatchImpl<IThermGroup>,
                      public ISupportErrorInfoImpl<&IID_IThermGroup>,
                      public IPersistStreamInit,
                      public IClearDirtyFlags,
                      public IUnitTest {
  QRN_COM_MAP(IThermGroup, InterfaceVia<IDispatch, IThermGroup>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags, IUnitTest)

 public:
  HRESULT FinalConstruct();
  void FinalRelease();

  // IThermGroup
  HRESULT get_Name(BSTR* pVal) override;
  HRESULT get_Valid(VARIANT_BOOL* pVal) override;
  HRESULT get_ChildList(IThermGroupList** pVal) override;
  HRESULT get_SettingList(IThermSettingList** pVal) override;
  HRESULT get_HasChildren(VARIANT_BOOL* pVal) override;
  HRESULT get_HasSettings(VARIANT_BOOL* pVal) override;
  HRESULT get_tag(LONG* pVal) override;
  HRESULT RestoreTavixDefaults() override;
  HRESULT get_Modified(VARIANT_BOOL* pVal) override;

  // Internal setters of the builder and the tests.
  virtual HRESULT SetName(LPCOLESTR name);
  virtual HRESULT SetChildList(IThermGroupList* pList);
  virtual HRESULT SetSettingList(IThermSettingList* pList);
  virtual HRESULT SetTag(LONG tag);

  // IPersistStreamInit: version, name, tag, child list, setting list.
  HRESULT GetClassID(CLSID* pClassID) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* pStm) override;
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;
  HRESULT InitNew() override { return E_NOTIMPL; }

  // IClearDirtyFlags
  HRESULT ClearDirtyFlags() override;

  // IUnitTest
  HRESULT Test(IUTLog* pLog) override;
  virtual HRESULT SetGetName(IUTLog* pLog);
  virtual HRESULT SetGetTag(IUTLog* pLog);
  virtual HRESULT SetGetChildren(IUTLog* pLog);
  virtual HRESULT SetGetSettings(IUTLog* pLog);
  virtual HRESULT RestoreDefaults(IUTLog* pLog);
  virtual HRESULT PersistChildren(IUTLog* pLog);
  virtual HRESULT PersistSettings(IUTLog* pLog);
  virtual HRESULT PersistName(IUTLog* pLog);

  BOOL m_bRequiresSave = TRUE;
  CComBSTR m_bstrName;
  LONG m_lTag = 0;
  CComPtr<IThermGroupList> m_spChildren;
  CComPtr<IThermSettingList> m_spSettings;

 private:
  HRESULT loadRecord(IStream* pStm);
  HRESULT saveRecord(IStream* pStm, BOOL fClearDirty);
};
