#pragma once
// The setup component of a workspace: the root group of the setup tree and
// the firmware variables in which its settings live.

#include <vector>

#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/ComPtr.h"
#include "platform/Guid.h"
#include "platform/InterfaceMap.h"
#include "platform/PersistStreamInitImpl.h"
#include "platform/SupportErrorInfo.h"
#include "server/common/DirtyFlags.h"
#include "server/setup/VariableRecord.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

class CMFGroupList;
class CMFItem;
class CQuarnexParser;
class CSettingNode;
class CVeltoMapReader;

class CConfig : public CComObjectRootEx<CComSingleThreadModel>,
                public CComCoClass<CConfig, &CLSID_Config>,
                public IDispatchImpl<ICmos>,
                public ISupportErrorInfoImpl<&IID_ICmos>,
                public IPersistStreamInitImpl<CConfig>,
                public IClearDirtyFlags {
  QRN_COM_MAP(ICmos, InterfaceVia<IDispatch, ICmos>, ISupportErrorInfo, IPersistStreamInit, IClearDirtyFlags)

 public:
  BEGIN_PROP_MAP(CConfig)
  PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
  PROP_DATA_ENTRY("Valid", m_bValid, VT_BOOL)
  PROP_DATA_ENTRY("MaxNumHideSettings", m_ulMaxNumHideSettings, VT_UI4)
  PROP_DATA_ENTRY("MaxNumLockSettings", m_ulMaxNumLockSettings, VT_UI4)
  PROP_DATA_ENTRY("NumVariableData", m_ulNumVariableData, VT_UI4)
  END_PROP_MAP()

  HRESULT FinalConstruct();
  void FinalRelease();

  // Writes "Config.Info" and one "Configuration.ImageData<n>" section per
  // variable record into the open parser.
  HRESULT WriteIni(CQuarnexParser* pParser);

  // Building the tree from a loaded release (ConfigBuild sources).
  HRESULT BuildFromMap(CVeltoMapReader* pReader);
  HRESULT BuildGroups(IGroupNode* pParent, CMFGroupList* pGroups);
  HRESULT BuildSetting(CSettingNode* pSetting, const CMFItem* pItem);
  // Records a variable once per vendor GUID and name: settings of two
  // variables that share a vendor GUID must not share one image.
  HRESULT AddVariableRecord(const GUID& vendorGuid, BSTR variableName, ULONG dataSize);

  // Takes over the user's settings from the tree of another release.
  HRESULT CarryOverSettings(IGroupNode* pOldRoot);

  // The variable records and their images for the flash image writer. The
  // caller frees the four buffers with CoTaskMemFree.
  HRESULT GetVariableCount(ULONG* pCount);
  HRESULT GetVariableImage(ULONG index, BYTE** ppData, BYTE** ppMask, ULONG* pDataSize, OLECHAR** ppName,
                           ULONG* pNameSize, GUID** ppVendorGuid);
  // The second copy of the main setup variable that the flash image takes.
  static HRESULT GetOemDefaultVariable(const GUID& vendorGuid, LPCOLESTR name, GUID** ppNewGuid,
                                       OLECHAR** ppNewName, ULONG* pNewNameSize, BOOL* pFound);

  // ICmos
  HRESULT get_DataTree(IGroupNode** pVal) override;
  HRESULT RestoreTavixDefaults() override;
  HRESULT get_Valid(VARIANT_BOOL* pVal) override;
  HRESULT ClearAllReviewFlags() override;
  HRESULT get_NeedsReview(VARIANT_BOOL* pVal) override;
  HRESULT ClearLockHideSettings() override;

  // IPersistStreamInit: version, property block, root group, variable records.
  // A failed load leaves the configuration as it was.
  HRESULT IsDirty() override;
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
  HRESULT Load(IStream* pStm) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;
  HRESULT ClearDirtyFlags() override;

  const std::vector<VariableRecord>& VariableRecords() const noexcept { return m_VariableRecords; }

  VARIANT_BOOL m_bRequiresSave = VARIANT_TRUE;
  VARIANT_BOOL m_bValid = VARIANT_FALSE;
  ULONG m_ulNumVariableData = 0;
  CComPtr<IGroupNode> m_spDataTree;
  std::vector<VariableRecord> m_VariableRecords;
  ULONG m_ulMaxNumHideSettings = 0;
  ULONG m_ulMaxNumLockSettings = 0;

 private:
  HRESULT loadRecord(IStream* pStm);
  HRESULT saveVariableRecords(IStream* pStm) const;
  HRESULT loadVariableRecords(IStream* pStm);
};
