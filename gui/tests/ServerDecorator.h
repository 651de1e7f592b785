#pragma once
// A thin decorator over the registered server for the failures the real one
// never gives: a CloseWorkspace or SaveWorkspace that fails, a setup group that reports
// children but hands out no child list (or an empty one), a fan-control
// group that reports settings but hands out no setting list, and a workspace
// text getter that fails. Everything else is the real server's answer.

#include <QString>
#include <memory>

#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

namespace gui_test {

struct ServerFaults {
  // CloseWorkspace closes the real workspace, then answers this.
  HRESULT closeWorkspace = S_OK;
  // The setup group of this name reports children but hands out no child list ...
  QString groupWithoutChildList;
  // ... or, with this set, an empty one.
  bool emptyChildListInstead = false;
  // The fan-control group of this name reports settings but hands out no setting list.
  QString fanGroupWithoutSettingList;
  // SaveWorkspace saves through the real server, then answers this (a file made, then a failure) ...
  HRESULT saveWorkspace = S_OK;
  // ... having noted a failure of the file with this errno value, as a writer does (FileFailure.h).
  int saveFailureNoted = 0;
  // This one of the workspace's text getters (get_MapFilePath, get_BIOSID or get_BIOSBuildDate) answers
  // E_FAIL.
  HRESULT (IWorkspace::*failingTextGetter)(BSTR*) = nullptr;
};

// What the decorated server was asked.
struct ServerCalls {
  int closeWorkspace = 0;
};

CComPtr<IServer> decorateServer(CComPtr<IServer> server, ServerFaults faults,
                                std::shared_ptr<ServerCalls> calls = std::make_shared<ServerCalls>());

}  // namespace gui_test
