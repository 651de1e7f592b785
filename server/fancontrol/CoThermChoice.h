#pragma once
// One allowed value of a fan-control setting, with its tag.

#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/ComVariant.h"
#include "platform/InterfaceMap.h"
#include "platform/PersistStreamInitImpl.h"
#include "platform/SupportErrorInfo.h"
#include "server/common/DirtyFlags.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

class CCoThermChoice : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<CCoThermChoice, &CLSID_CoThermChoice>,
                       public IDispatchImpl<IThermChoice>,
                       public ISupportErrorInfoImpl<&IID_IThermChoice>,
                       public IPersistStreamInitImpl<CCoThermChoice>,
                       public IClearDirtyFlags,
                       public IUnitTest {
  QRN_COM_MAP(IThermChoice, InterfaceVia<IDispatch, IThermChoice>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags, IUnitTest)

 public:
  BEGIN_PROP_MAP(CCoThermChoice)
  PROP_DATA_ENTRY("tag", m_lTag, VT_I4)
  END_PROP_MAP()

  HRESULT FinalConstruct();
  void FinalRelease();

  // IThermChoice
  HRESULT get_Value(VARIANT* pVal) override;
  HRESULT get_tag(LONG* pVal) override;

  // Internal setters of the builder and the tests.
  virtual HRESULT SetValue(const VARIANT& value);
  virtual HRESULT SetTag(LONG tag);

  // IPersistStreamInit: version, property block {tag}, value.
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
  HRESULT Load(IStream* pStm) override;
  // IClearDirtyFlags: the choice has no child records.
  HRESULT ClearDirtyFlags() override {
    m_bRequiresSave = FALSE;
    return S_OK;
  }
  HRESULT InitNew() override;
  // At least what Save writes: version, property block and the value.
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;

  // IUnitTest
  HRESULT Test(IUTLog* pLog) override;
  virtual HRESULT SetGetTag(IUTLog* pLog);
  virtual HRESULT SetGetValue(IUTLog* pLog);
  virtual HRESULT Persist(IUTLog* pLog);

  BOOL m_bRequiresSave = TRUE;
  LONG m_lTag = 0;
  CComVariant m_value;
};
