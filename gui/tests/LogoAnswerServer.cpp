/*
 * Puts a chosen logo answer in front of the real server. The override registers a factory that
 * hands out one ready-made object, so code that creates the server by its class id reaches the
 * decorator, which forwards the update call to the real server and rewrites only successful query
 * answers.
 */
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
    : Forwarding(std::move(real)), answeredFlags_(answeredFlags), logoName_(std::move(logoName)) {}

HRESULT LogoAnswerServer::UpdateFlexWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName,
                                              HRESULT* phUpdateArgs, BSTR* pbstrSplashFile) {
  // Recorded before forwarding, because the same argument carries the answer back.
  if (phUpdateArgs) updateFlexCalls_.push_back(*phUpdateArgs);
  const bool query = phUpdateArgs && *phUpdateArgs == QRN_UPDATE_QUERY;
  const HRESULT hr = inner_->UpdateFlexWorkspace(pWorkspace, bstrFileName, phUpdateArgs, pbstrSplashFile);
  if (FAILED(hr) || !query) return hr;
  *phUpdateArgs = answeredFlags_;
  if (pbstrSplashFile) {
    // The real answer's string is freed before its pointer is overwritten; Detach passes ownership
    // of the new one to the caller.
    SysFreeString(*pbstrSplashFile);
    *pbstrSplashFile = qrn::gui::toBstr(logoName_).Detach();
  }
  return hr;
}

ServerClassOverride::ServerClassOverride(IServer* server) {
  auto* factory = new SingleObjectFactory(server);
  EXPECT_TRUE(SUCCEEDED(CoRegisterClassObject(CLSID_Server, factory, CLSCTX_INPROC_SERVER, 0, &cookie_)));
  // The registration holds its own reference, so the creator's is dropped here and revoking the
  // cookie lets the factory go.
  factory->Release();
}

ServerClassOverride::~ServerClassOverride() { CoRevokeClassObject(cookie_); }

}  // namespace gui_test
