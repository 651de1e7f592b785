#pragma once
// What the edit tests read back through the server: a workspace file opened
// by a server of its own, and the SMBIOS strings and fan-control values of a
// workspace by their names.

#include <QString>

#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

namespace gui_test {

// A workspace file opened through a server of its own, closed again when done.
class ReopenedWorkspace {
 public:
  explicit ReopenedWorkspace(const QString& path);
  ~ReopenedWorkspace();
  ReopenedWorkspace(const ReopenedWorkspace&) = delete;
  ReopenedWorkspace& operator=(const ReopenedWorkspace&) = delete;
  IWorkspace* workspace() const { return workspace_; }

 private:
  CComPtr<IServer> server_;
  CComPtr<IWorkspace> workspace_;
};

// The SMBIOS string shown under that name; null when there is none.
CComPtr<ISmbiosNode> smbiosNode(IWorkspace* workspace, const QString& name);
// The value of the SMBIOS string shown under that name; a text in <> when there is none.
QString smbiosValue(IWorkspace* workspace, const QString& name);
// The fan-control setting of that name in the group of that name; null when there is none.
CComPtr<IThermSetting> fanSetting(IWorkspace* workspace, const QString& group, const QString& name);
// Its value as the pane shows it; a text in <> when there is none.
QString fanValue(IWorkspace* workspace, const QString& group, const QString& name);

}  // namespace gui_test
