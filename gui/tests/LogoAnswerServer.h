#pragma once
// A thin decorator of the real server for the logo question of the release
// update: the query call goes to the real server, whose answer is then
// replaced by the flags and logo name the test chose (the real logo module
// keeps no name). Every other call is the real server's. Installed as the
// class object of CLSID_Server, so the application creates it as it creates
// the real one.

#include <QString>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/RefCounted.h"
#include "server/typelib/QrnSEServer.h"

namespace gui_test {

class LogoAnswerServer : public RefCounted<IServer> {
 public:
  LogoAnswerServer(CComPtr<IServer> real, HRESULT answeredFlags, QString logoName);

  // The flags of each UpdateFlexWorkspace call, as they came in.
  const std::vector<HRESULT>& updateFlexCalls() const { return updateFlexCalls_; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override;

  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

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

 private:
  CComPtr<IServer> real_;
  HRESULT answeredFlags_;
  QString logoName_;
  std::vector<HRESULT> updateFlexCalls_;
};

// While it lives, CoCreateInstance(CLSID_Server) answers `server`.
class ServerClassOverride {
 public:
  explicit ServerClassOverride(IServer* server);
  ~ServerClassOverride();
  ServerClassOverride(const ServerClassOverride&) = delete;
  ServerClassOverride& operator=(const ServerClassOverride&) = delete;

 private:
  DWORD cookie_ = 0;
};

}  // namespace gui_test
