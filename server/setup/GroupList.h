/*
 * Holds a group's children as a COM list whose storage and persistence come from CSetupListImpl.
 * The persistence methods forward to that base, which works on this class's two flags and gets its
 * new elements from NewElement. Groups hold such lists and the lists hold groups, so saving or
 * loading one runs down the whole subtree.
 */
#pragma once
// The child groups of a setup group, in order.

#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/InterfaceMap.h"
#include "platform/PersistStreamInitImpl.h"
#include "platform/SupportErrorInfo.h"
#include "server/setup/SetupListImpl.h"

class CGroupList : public CComObjectRootEx<CComSingleThreadModel>,
                   public CComCoClass<CGroupList, &CLSID_GroupList>,
                   public CSetupListImpl<CGroupList, IGroupList, IGroupNode>,
                   public ISupportErrorInfoImpl<&IID_IGroupList>,
                   public IPersistStreamInitImpl<CGroupList> {
  QRN_COM_MAP(IGroupList, InterfaceVia<IDispatch, IGroupList>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags)

 public:
  BEGIN_PROP_MAP(CGroupList)
  PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
  PROP_DATA_ENTRY("Valid", m_bValid, VT_BOOL)
  END_PROP_MAP()

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}

  // A new CGroupNode, the element a load fills.
  static HRESULT NewElement(IGroupNode** ppElement);

  HRESULT IsDirty() override { return ListIsDirty(); }
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override { return ListSave(pStm, fClearDirty); }
  HRESULT Load(IStream* pStm) override { return ListLoad(pStm); }
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override { return ListSizeMax(pcbSize); }

  // A new list starts out as needing a save.
  VARIANT_BOOL m_bRequiresSave = VARIANT_TRUE;
  // The image walk answers E_FAIL for a list where this is not VARIANT_TRUE.
  VARIANT_BOOL m_bValid = VARIANT_TRUE;
};
