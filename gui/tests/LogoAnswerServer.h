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
#include "server/typelib/QrnSEServerForwarding.h"

namespace gui_test {

class LogoAnswerServer : public Forwarding<IServer> {
 public:
  LogoAnswerServer(CComPtr<IServer> real, HRESULT answeredFlags, QString logoName);

  // The flags of each UpdateFlexWorkspace call, as they came in.
  const std::vector<HRESULT>& updateFlexCalls() const { return updateFlexCalls_; }

  HRESULT UpdateFlexWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName, HRESULT* phUpdateArgs,
                              BSTR* pbstrSplashFile) override;

 private:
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
