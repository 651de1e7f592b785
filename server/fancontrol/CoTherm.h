#pragma once
// The fan-control component of a workspace: the tree built from the
// Nesska 6 tables (or loaded from a workspace file) and its INI output.

#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/ComPtr.h"
#include "platform/InterfaceMap.h"
#include "platform/Persist.h"
#include "platform/SupportErrorInfo.h"
#include "server/common/DirtyFlags.h"
#include "server/fancontrol/ThermN6Builder.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

class CQuarnexParser;

class CCoTherm : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CCoTherm, &CLSID_CoTherm>,
                 public IDispatchImpl<ITherm>,
                 public ISupportErrorInfoImpl<&IID_ITherm>,
                 public IPersistStreamInit,
                 public IClearDirtyFlags,
                 public IUnitTest {
  QRN_COM_MAP(ITherm, InterfaceVia<IDispatch, ITherm>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags, IUnitTest)

 public:
  static constexpr char16_t kRootName[] = u"Tavix\u00ae Zephrane";

  HRESULT FinalConstruct();
  void FinalRelease();

  // ITherm
  HRESULT get_DataTree(IThermGroup** pVal) override;
  HRESULT RestoreTavixDefaults() override;

  // The tree's values into the open INI writer (section "Therm." per zone and fan).
  HRESULT WriteIni(CQuarnexParser* parser);

  // IPersistStreamInit: version, has-tree byte, root group.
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
  virtual HRESULT Tree(IUTLog* pLog);
  virtual HRESULT Persist(IUTLog* pLog);

  BOOL m_bRequiresSave = TRUE;
  CThermN6Builder m_builder;
  CComPtr<IThermGroup> m_spRoot;
};
