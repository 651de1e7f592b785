#pragma once
// One customisation of one firmware release: the four components (setup
// settings, SMBIOS strings, fan control, optional modules), the release's
// identity, and the chosen components' mask. Built from a release or from a
// workspace file's stream.

#include <array>

#include "platform/ComBSTR.h"
#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/ComPtr.h"
#include "platform/InterfaceMap.h"
#include "platform/PersistStreamInitImpl.h"
#include "platform/SupportErrorInfo.h"
#include "server/common/DirtyFlags.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

class CFlex;
class CVeltoMapReader;
struct ReleaseImage;

class CWorkspace : public CComObjectRootEx<CComSingleThreadModel>,
                   public CComCoClass<CWorkspace, &CLSID_Workspace>,
                   public IDispatchImpl<IWorkspace>,
                   public ISupportErrorInfoImpl<&IID_IWorkspace>,
                   public IPersistStreamInitImpl<CWorkspace>,
                   public IClearDirtyFlags {
  QRN_COM_MAP(IWorkspace, InterfaceVia<IDispatch, IWorkspace>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags)

 public:
  BEGIN_PROP_MAP(CWorkspace)
  PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
  PROP_DATA_ENTRY("Valid", m_bValid, VT_BOOL)
  PROP_DATA_ENTRY("SubsystemMask", m_lSubsystemMask, VT_I4)
  END_PROP_MAP()

  static constexpr char16_t kSignatureText[] = u"$QRNSE$";
  static constexpr float kRecordVersion = 3.0f;
  static constexpr char16_t kSignatureNotFound[] = u"Tavix\u00ae Quarnel file signature not found";
  static constexpr char16_t kVersionNotSupported[] = u"Workspace file version is not supported";

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease();

  // Whether this server supports a release, from its compatibility feature
  // flag: every release is supported by this version.
  static HRESULT CheckBiosCompatibility(LONG compatibilityFlag, bool* supported);

  // InitSubsystems over the release's image as the caller read and tested it
  // (null: read here), so that creating a workspace reads it once.
  HRESULT InitFromRelease(LONG lSubsysMask, BSTR bstrMapFile, const ReleaseImage* image);

  // Component changes for IServer::ChangeWorkspace (the mask is tested there).
  HRESULT ChangeSubsystems(LONG newMask);
  void AddSubsystems(LONG mask);
  HRESULT DropSubsystems(LONG mask);

  // Moving to another release (WorkspaceMove.cpp). Each changes the
  // workspace only when it succeeds; a query changes nothing.
  HRESULT UpdateFlexFromMap(BSTR bstrMapFile, HRESULT* phUpdateArgs, BSTR* pbstrSplashFile);
  HRESULT UpdateFromMap(BSTR bstrMapFile);
  HRESULT UpdateThermalSettings(VARIANT_BOOL* pbLostSettings);

  // IWorkspace
  HRESULT DumpIni(BSTR bstrFileName, LONG plSubsysMask, LONG plSubsysEncryptMask) override;
  HRESULT get_Cmos(ICmos** pVal) override;
  HRESULT get_SmbiosList(ISmbiosList** pVal) override;
  HRESULT get_Valid(VARIANT_BOOL* pVal) override;
  HRESULT get_SubsystemMask(LONG* pVal) override;
  HRESULT InitSubsystems(LONG lSubsysMask, BSTR bstrMapFile) override;
  HRESULT get_MapFileInUse(VARIANT_BOOL* pVal) override;
  HRESULT get_Therm(ITherm** pVal) override;
  HRESULT get_Report(IReport** pVal) override;
  HRESULT get_BIOSBuildDate(BSTR* pVal) override;
  HRESULT get_BIOSVersion(BSTR* pVal) override;
  HRESULT get_BIOSID(BSTR* pVal) override;
  HRESULT get_IniFilePath(BSTR* pVal) override;
  HRESULT get_MapFilePath(BSTR* pVal) override;
  HRESULT get_RequiresSave(VARIANT_BOOL* pVal) override;
  HRESULT DumpBatchToFloppy(BSTR bstrDir, BSTR bstrBaseFileName, BSTR bstrBiosName, LONG lSubsysMask,
                            LONG lCommandMask) override;
  HRESULT DumpIniToFloppy(BSTR bstrDir, BSTR bstrBaseFileName, LONG lSubsysMask) override;
  HRESULT ModifyAutoexecBatFile(BSTR bstrDir) override;
  HRESULT get_Flex(IFlex** pVal) override;
  HRESULT IsFlexAvailable(VARIANT_BOOL* bFlexAvailable) override;
  HRESULT MarkThermalReviewed() override;
  HRESULT get_ThermalNeedsReview(VARIANT_BOOL* pVal) override;
  HRESULT DumpBio(BSTR bstrFileName, LONG lSubSystemMask) override;

  // IPersistStreamInit: the workspace record, then each component's record.
  // A failed load leaves the workspace as it was before.
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
  HRESULT Load(IStream* pStm) override;
  // The bytes Save writes; E_FAIL for a part that cannot tell.
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;
  // IClearDirtyFlags: what Save with fClearDirty clears, the modules only
  // when their record is written.
  HRESULT ClearDirtyFlags() override;

  VARIANT_BOOL m_bValid = VARIANT_FALSE;
  VARIANT_BOOL m_bRequiresSave = VARIANT_TRUE;
  LONG m_lSubsystemMask = 0;
  LONG m_lFlexPresent = 0;
  // Set by a load of a record that kept module state without the flag
  // (versions above 1.2 up to 2.8): Save then writes the modules.
  bool m_bFlexStateLoaded = false;
  CComPtr<ICmos> m_spCmos;
  CComPtr<ISmbiosList> m_spSmbiosList;
  CComPtr<ITherm> m_spTherm;
  CComPtr<IFlex> m_spFlex;
  CFlex* m_pFlex = nullptr;
  CComBSTR m_bstrBIOSVersion;
  CComBSTR m_bstrBIOSBuildDate;
  CComBSTR m_bstrBIOSID;
  CComBSTR m_bstrMapFilePath;
  CComBSTR m_bstrIniFilePath;

 private:
  // The release's identity and map path; every text is made before any is
  // taken, so a failed allocation leaves the old ones.
  void takeReleaseIdentity(const CVeltoMapReader& reader, BSTR mapFilePath);
  // Reads the release's map file and asks whether this server supports it.
  static HRESULT loadSupportedRelease(CVeltoMapReader& reader, BSTR mapFilePath);
  // Whether the image beside the map file is a module image (0 when that
  // cannot be told), asked of the given modules object.
  static LONG capsulePresent(IFlex* flex, BSTR mapFilePath);
  // A new modules object over the image beside the map file, read here when
  // `image` is null, and whether that is a module image.
  static HRESULT modulesOfRelease(BSTR mapFilePath, const ReleaseImage* image, CComPtr<IFlex>& flex,
                                  LONG& flexPresent);
  // The components whose records follow the workspace's, in record order.
  std::array<IUnknown*, 3> recordedComponents() const;
  // The texts the record holds after its property block, in order.
  std::array<BSTR, 5> recordedTexts() const;
  void reserveRecord(IStream* pStm);
  // Whether Save writes the modules record: the flag it writes.
  LONG modulesRecordFlag() const;
  // Takes over the four components, built or loaded aside.
  void takeComponents(ICmos* cmos, ISmbiosList* smbios, ITherm* therm, IFlex* flex, LONG flexPresent);
  template <class Interface>
  HRESULT handOut(LONG bit, Interface* component, Interface** pVal);
  HRESULT loadRecord(IStream* pStm);
  // DumpBio's steps between the engine's snapshot and its restoring.
  HRESULT layImage(BSTR bstrFileName, LONG mask);
};

// The release's flash image beside its map file: the extension replaced by
// ".bio", or ".bio" appended to a name without one.
std::u16string imagePathOf(std::u16string_view mapFilePath);
