#pragma once
// The optional modules of a workspace: one module engine with the release's
// flash image loaded, the module list built from it, and what a move to
// another release, a flash image output and the workspace file need of it.

#include <functional>
#include <string>
#include <vector>

#include "engine/EngineInterfaces.h"
#include "platform/ComBSTR.h"
#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/ComPtr.h"
#include "platform/InterfaceMap.h"
#include "platform/Persist.h"
#include "platform/SupportErrorInfo.h"
#include "server/modules/FlexEngineAccess.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

// A module of the workspace being replaced, as a move carries it over.
struct OldModuleRecord {
  MODULE_TYPE type = QRN_MOD_TYPE_NORMAL;
  VARIANT_BOOL selected = VARIANT_FALSE;
  CComBSTR shortDescription;
  CComBSTR longDescription;
  bool transferred = false;
  // Logo modules only.
  LONG badgeX = 0, badgeY = 0, badgeXMax = 0, badgeYMax = 0;
  VARIANT_BOOL badgeShown = VARIANT_FALSE;
  CComPtr<IStream> picture;
};

struct ModuleReviewEntry {
  CComBSTR shortDescription;
  bool needsReview = true;
};

class CFlex : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<CFlex, &CLSID_Flex>,
              public IDispatchImpl<IFlex>,
              public ISupportErrorInfoImpl<&IID_IFlex>,
              public IPersistStreamInit {
  QRN_COM_MAP(IFlex, InterfaceVia<IDispatch, IFlex>, ISupportErrorInfo, IPersistStreamInit)

 public:
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease();

  // Makes the engine when there is none and loads the image at the path (an
  // empty path loads nothing); an image that is no module image leaves the
  // module list empty. *isModuleImage, when asked for, gets the engine's answer.
  HRESULT InitFromBiosFile(LPCOLESTR imagePath, VARIANT_BOOL* isModuleImage = nullptr);
  // The same over an image already read and tested (readReleaseImage), so
  // that one operation reads it once; `imagePath` is where it was read.
  HRESULT InitFromImage(const ReleaseImage& image, LPCOLESTR imagePath);
  // The engine's state from the workspace stream: the engine's creation
  // failure unchanged (no engine installed), E_FAIL for a record the engine
  // cannot restore, as for a damaged record of any other component.
  HRESULT LoadForWorkspace(IStream* pStm);

  // IFlex
  HRESULT get_ValidUpdate(VARIANT_BOOL* pVal) override;
  HRESULT get_BiosFileVersion(BSTR* pVal) override;
  HRESULT get_OptionalModuleList(IFlexModuleList** pVal) override;
  HRESULT CreateBiosUpdateFile(BSTR bstrFileName) override;
  HRESULT RestoreTavixDefaults() override;
  HRESULT get_SizeRemaining(LONG* pVal) override;
  HRESULT get_NeedsReview(VARIANT_BOOL* pVal) override;
  HRESULT ModuleNeedsReview(IFlexModule* pModule, VARIANT_BOOL* pbNeedsReview) override;
  HRESULT RetrieveMissingFlexModules(SAFEARRAY** ppsaModules) override;
  HRESULT TransferSettings(IFlex* pIFlex, HRESULT hTransferArgs) override;
  HRESULT GetSplashUpdateInfo(IFlex* pIFlex, BSTR* pbstrSplashFile) override;
  HRESULT ClearAllReviewFlags() override;
  HRESULT CheckIfFlexCapsule(BSTR bstrBiosFile, LONG* bIsFlex) override;
  HRESULT get_IsDirty(VARIANT_BOOL* pVal) override;
  HRESULT put_IsDirty(VARIANT_BOOL newVal) override;
  HRESULT get_AllTransferred(VARIANT_BOOL* pVal) override;
  HRESULT SetVariable(BSTR bstrName, BYTE* pContents, BYTE* pMask, LONG lSize, BYTE* pVendorGuid) override;
  HRESULT TakeFlexModulesSnapshot() override;
  HRESULT ReapplyFlexModulesSnapshot() override;
  HRESULT UndoAllFlexChanges() override;

  // IPersistStreamInit: the record is the engine's saved state. Save with
  // fClearDirty clears IsDirty only when the engine wrote the state.
  HRESULT GetClassID(CLSID* pClassID) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* pStm) override;
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;
  HRESULT InitNew() override { return S_OK; }

  // Bytes free to the caller in a native folder; false when the query fails.
  // Replaceable so that a full disk can be stood in for.
  using FreeSpaceQuery = std::function<bool(const std::string& folder, ULONGLONG& freeBytes)>;
  FreeSpaceQuery m_freeSpaceQuery;

  CComPtr<IFlexEngine> m_spEngine;
  CComPtr<IFlexModuleList> m_spModuleList;
  VARIANT_BOOL m_bIsDirty = VARIANT_FALSE;
  VARIANT_BOOL m_bImageLoaded = VARIANT_FALSE;
  VARIANT_BOOL m_bAllTransferred = VARIANT_TRUE;
  CComPtr<IStream> m_spSnapshot;
  std::vector<OldModuleRecord> m_oldModules;
  std::vector<ModuleReviewEntry> m_reviewList;
  std::vector<CComBSTR> m_missingNames;
  CComBSTR m_imagePath;

 private:
  HRESULT ensureEngine();
  HRESULT unloadImage();
  HRESULT buildModuleList();
  HRESULT recordOldModules(IFlex* pOld);
  HRESULT carryLogoOver(IFlexModule* pNewLogo);
  HRESULT writeImageFile(BSTR bstrFileName);
};
