#pragma once
// A named group of the setup tree, with its child groups and its settings.

#include <cstddef>

#include "platform/ComBSTR.h"
#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/ComPtr.h"
#include "platform/Guid.h"
#include "platform/InterfaceMap.h"
#include "platform/PersistStreamInitImpl.h"
#include "platform/SupportErrorInfo.h"
#include "server/common/DirtyFlags.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

class CGroupNode : public CComObjectRootEx<CComSingleThreadModel>,
                   public CComCoClass<CGroupNode, &CLSID_GroupNode>,
                   public IDispatchImpl<IGroupNode>,
                   public ISupportErrorInfoImpl<&IID_IGroupNode>,
                   public IPersistStreamInitImpl<CGroupNode>,
                   public IClearDirtyFlags {
  QRN_COM_MAP(IGroupNode, InterfaceVia<IDispatch, IGroupNode>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags)

 public:
  BEGIN_PROP_MAP(CGroupNode)
  PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
  PROP_DATA_ENTRY("Valid", m_bValid, VT_BOOL)
  END_PROP_MAP()

  // Creates both lists; the first creation failure is answered.
  HRESULT FinalConstruct();
  void FinalRelease() {}

  // Used by the tree build: mark the group changed, then append to the list.
  HRESULT AppendChild(IGroupNode* pChild);
  HRESULT AppendSetting(ISettingNode* pSetting);

  // Writes every setting of the variable (vendor GUID and name) in this
  // subtree into its images (`size` bytes each), child groups first. `level`
  // counts the groups above this one in the walk; past the deepest tree a
  // release gives, the walk fails with E_FAIL.
  HRESULT BuildVariableImage(const GUID& vendorGuid, BSTR variableName, BYTE* pData, BYTE* pMask, ULONG size,
                             std::size_t level = 0);

  // IGroupNode
  HRESULT get_Name(BSTR* pVal) override;
  HRESULT put_Name(BSTR newVal) override;
  HRESULT get_HasSettings(VARIANT_BOOL* pVal) override;
  HRESULT get_HasChildren(VARIANT_BOOL* pVal) override;
  HRESULT get_SettingList(ISettingList** pVal) override;
  HRESULT get_ChildList(IGroupList** pVal) override;
  HRESULT get_Valid(VARIANT_BOOL* pVal) override;

  // IPersistStreamInit: version, property block, name, child list, setting list.
  HRESULT IsDirty() override;
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
  HRESULT Load(IStream* pStm) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;
  HRESULT ClearDirtyFlags() override;

  CComBSTR m_bstrName;
  VARIANT_BOOL m_bRequiresSave = VARIANT_TRUE;
  VARIANT_BOOL m_bValid = VARIANT_TRUE;
  CComPtr<IGroupList> m_spChildList;
  CComPtr<ISettingList> m_spSettingList;

 private:
  HRESULT loadRecord(IStream* pStm);
  bool valid() const noexcept { return m_bValid == VARIANT_TRUE; }
};
