#include "LogoAnswerServer.h"

#include <gtest/gtest.h>

#include <utility>

#include "gui/common/ComHelpers.h"
#include "platform/ComRuntime.h"
#include "server/typelib/ServerErrors.h"

namespace gui_test {
namespace {

// Hands out one existing object.
class SingleObjectFactory : public RefCounted<IClassFactory> {
 public:
  explicit SingleObjectFactory(IUnknown* object) : object_(object) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override { return answer<IClassFactory>(riid, ppv); }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    return object_->QueryInterface(riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  CComPtr<IUnknown> object_;
};

}  // namespace

LogoAnswerServer::LogoAnswerServer(CComPtr<IServer> real, HRESULT answeredFlags, QString logoName)
    : real_(std::move(real)), answeredFlags_(answeredFlags), logoName_(std::move(logoName)) {}

HRESULT LogoAnswerServer::QueryInterface(REFIID riid, void** ppv) {
  return answer<IDispatch, IServer>(riid, ppv);
}

HRESULT LogoAnswerServer::UpdateFlexWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName,
                                              HRESULT* phUpdateArgs, BSTR* pbstrSplashFile) {
  if (phUpdateArgs) updateFlexCalls_.push_back(*phUpdateArgs);
  const bool query = phUpdateArgs && *phUpdateArgs == QRN_UPDATE_QUERY;
  const HRESULT hr = real_->UpdateFlexWorkspace(pWorkspace, bstrFileName, phUpdateArgs, pbstrSplashFile);
  if (FAILED(hr) || !query) return hr;
  *phUpdateArgs = answeredFlags_;
  if (pbstrSplashFile) {
    SysFreeString(*pbstrSplashFile);
    *pbstrSplashFile = qrn::gui::toBstr(logoName_).Detach();
  }
  return hr;
}

HRESULT LogoAnswerServer::GetTypeInfoCount(UINT* pctinfo) { return real_->GetTypeInfoCount(pctinfo); }
HRESULT LogoAnswerServer::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) {
  return real_->GetTypeInfo(iTInfo, lcid, ppTInfo);
}
HRESULT LogoAnswerServer::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                        DISPID* rgDispId) {
  return real_->GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId);
}
HRESULT LogoAnswerServer::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                 DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                 UINT* puArgErr) {
  return real_->Invoke(dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

HRESULT LogoAnswerServer::ReadBiosID(BSTR bstrBiosFile, BSTR* bstrBiosID) {
  return real_->ReadBiosID(bstrBiosFile, bstrBiosID);
}
HRESULT LogoAnswerServer::get_Version(BSTR* pVal) { return real_->get_Version(pVal); }
HRESULT LogoAnswerServer::OpenWorkspace(BSTR bstrFileName, IWorkspace** ppWorkspace) {
  return real_->OpenWorkspace(bstrFileName, ppWorkspace);
}
HRESULT LogoAnswerServer::NewWorkspace(LONG lSubSystemMask, BSTR bstrMapFile, IWorkspace** ppWorkspace) {
  return real_->NewWorkspace(lSubSystemMask, bstrMapFile, ppWorkspace);
}
HRESULT LogoAnswerServer::SaveWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName) {
  return real_->SaveWorkspace(pWorkspace, bstrFileName);
}
HRESULT LogoAnswerServer::get_AvailableSubSystems(LONG* pVal) { return real_->get_AvailableSubSystems(pVal); }
HRESULT LogoAnswerServer::CloseWorkspace(IWorkspace* pWorkspace) { return real_->CloseWorkspace(pWorkspace); }
HRESULT LogoAnswerServer::get_Valid(VARIANT_BOOL* pVal) { return real_->get_Valid(pVal); }
HRESULT LogoAnswerServer::get_SUB_SYS_MASK_CMOS(LONG* pVal) { return real_->get_SUB_SYS_MASK_CMOS(pVal); }
HRESULT LogoAnswerServer::get_SUB_SYS_MASK_SMBIOS(LONG* pVal) { return real_->get_SUB_SYS_MASK_SMBIOS(pVal); }
HRESULT LogoAnswerServer::get_SUB_SYS_MASK_ENVCTL(LONG* pVal) { return real_->get_SUB_SYS_MASK_ENVCTL(pVal); }
HRESULT LogoAnswerServer::get_SUB_SYS_MASK_SPLASH(LONG* pVal) { return real_->get_SUB_SYS_MASK_SPLASH(pVal); }
HRESULT LogoAnswerServer::get_SUB_SYS_MASK_BOM(LONG* pVal) { return real_->get_SUB_SYS_MASK_BOM(pVal); }
HRESULT LogoAnswerServer::ChangeWorkspace(IWorkspace* pWorkspace, LONG lSubSystemMask) {
  return real_->ChangeWorkspace(pWorkspace, lSubSystemMask);
}
HRESULT LogoAnswerServer::UpdateWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName) {
  return real_->UpdateWorkspace(pWorkspace, bstrFileName);
}
HRESULT LogoAnswerServer::get_SUB_SYS_MASK_FLEX(LONG* pVal) { return real_->get_SUB_SYS_MASK_FLEX(pVal); }
HRESULT LogoAnswerServer::IsFlexBios(BSTR bstrMapFile, VARIANT_BOOL* bFlexBios) {
  return real_->IsFlexBios(bstrMapFile, bFlexBios);
}
HRESULT LogoAnswerServer::IsZephraneBIOS(BSTR bstrMapFile, VARIANT_BOOL* bZephraneBIOS) {
  return real_->IsZephraneBIOS(bstrMapFile, bZephraneBIOS);
}
HRESULT LogoAnswerServer::get_EfiFlexEngineVersion(BSTR* pVal) {
  return real_->get_EfiFlexEngineVersion(pVal);
}
HRESULT LogoAnswerServer::UpdateNonFlexWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName) {
  return real_->UpdateNonFlexWorkspace(pWorkspace, bstrFileName);
}
HRESULT LogoAnswerServer::UpdateThermalSettings(VARIANT_BOOL* vbLostSettings) {
  return real_->UpdateThermalSettings(vbLostSettings);
}
HRESULT LogoAnswerServer::ResetThermalSettings() { return real_->ResetThermalSettings(); }

ServerClassOverride::ServerClassOverride(IServer* server) {
  auto* factory = new SingleObjectFactory(server);
  EXPECT_TRUE(SUCCEEDED(CoRegisterClassObject(CLSID_Server, factory, CLSCTX_INPROC_SERVER, 0, &cookie_)));
  factory->Release();
}

ServerClassOverride::~ServerClassOverride() { CoRevokeClassObject(cookie_); }

}  // namespace gui_test
