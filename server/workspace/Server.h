#pragma once
// The server's root object, the one class a client creates through the
// registry: questions about a release before a workspace exists, and the one
// workspace the server holds (new, open, save, change, move, close).

#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/ComPtr.h"
#include "platform/InterfaceMap.h"
#include "platform/SupportErrorInfo.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"
#include "server/workspace/HeldImage.h"

class CWorkspace;

class CServer : public CComObjectRootEx<CComSingleThreadModel>,
                public CComCoClass<CServer, &CLSID_Server>,
                public IDispatchImpl<IServer>,
                public ISupportErrorInfoImpl<&IID_IServer> {
  QRN_COM_MAP(IServer, InterfaceVia<IDispatch, IServer>, ISupportErrorInfo)

 public:
  static constexpr char16_t kInvalidRequest[] = u"Invalid request for subsystems.";

  HRESULT FinalConstruct();
  void FinalRelease();

  // IServer
  HRESULT ReadBiosID(BSTR bstrBiosFile, BSTR* bstrBiosID) override;
  HRESULT get_Version(BSTR* pVal) override;
  HRESULT OpenWorkspace(BSTR bstrFileName, IWorkspace** ppWorkspace) override;
  HRESULT NewWorkspace(LONG lSubSystemMask, BSTR bstrMapFile, IWorkspace** ppWorkspace) override;
  HRESULT SaveWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName) override;
  HRESULT get_AvailableSubSystems(LONG* pVal) override;
  HRESULT CloseWorkspace(IWorkspace* pWorkspace) override;
  HRESULT get_Valid(VARIANT_BOOL* pVal) override;
  HRESULT get_SUB_SYS_MASK_CMOS(LONG* pVal) override;
  HRESULT get_SUB_SYS_MASK_SMBIOS(LONG* pVal) override;
  HRESULT get_SUB_SYS_MASK_ENVCTL(LONG* pVal) override;
  HRESULT get_SUB_SYS_MASK_SPLASH(LONG* pVal) override;
  HRESULT get_SUB_SYS_MASK_BOM(LONG* pVal) override;
  HRESULT ChangeWorkspace(IWorkspace* pWorkspace, LONG lSubSystemMask) override;
  HRESULT UpdateWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName) override;
  HRESULT get_SUB_SYS_MASK_FLEX(LONG* pVal) override;
  HRESULT IsFlexBios(BSTR bstrMapFile, VARIANT_BOOL* bFlexBios) override;
  HRESULT IsZephraneBIOS(BSTR bstrMapFile, VARIANT_BOOL* bZephraneBIOS) override;
  HRESULT get_EfiFlexEngineVersion(BSTR* pVal) override;
  HRESULT UpdateNonFlexWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName) override;
  HRESULT UpdateFlexWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName, HRESULT* phUpdateArgs,
                              BSTR* pbstrSplashFile) override;
  HRESULT UpdateThermalSettings(VARIANT_BOOL* vbLostSettings) override;
  HRESULT ResetThermalSettings() override;

  VARIANT_BOOL m_bValid = VARIANT_FALSE;
  CComPtr<IWorkspace> m_spWorkspace;
  // The held workspace's own side; every workspace the server holds is one
  // it created.
  CWorkspace* m_pWorkspace = nullptr;

 private:
  HRESULT maskValue(LONG value, LONG* pVal) const;
  HRESULT invalidRequest() const;
  void hold(IWorkspace* workspace);
  static std::u16string imagePathOfRelease(BSTR bstrMapFile);
  // The release's flash image, read and tested by a new module engine:
  // IsFlexBios's steps, the stream kept for the workspace.
  static HRESULT readImageOf(const std::u16string& imagePath, ReleaseImage& image);

  // The image IsFlexBios read last, for the NewWorkspace that follows.
  HeldImage m_heldImage;
};
