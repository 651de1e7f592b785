#pragma once
// "Add/Remove Workspace Components" (dialog 172): the components of the open
// workspace as check boxes; OK hands the new mask to the server, which resets
// a removed component to the release's defaults and keeps it, and the tree is
// built again. The bits come from the server's mask properties.

#include <QDialog>

#include "gui/dialogs/ComponentBoxes.h"
#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

namespace qrn::gui {

class AppContext;

class UpdateWorkspaceDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 172;

  explicit UpdateWorkspaceDlg(AppContext& app, QWidget* parent = nullptr);

  void accept() override;

 private:
  void setupUi();
  void onInitDialog();
  // The OR of the checked boxes' bits, hidden boxes included.
  LONG checkedMask(IServer* server) const;

  AppContext& app_;
  ComponentBoxes components_{QStringLiteral("Add components to or remove components from workspace")};
};

}  // namespace qrn::gui
