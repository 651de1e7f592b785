#pragma once
// "Add/Remove Workspace Components" (dialog 172): the components of the open
// workspace as check boxes; OK hands the new mask to the server, which resets
// a removed component to the release's defaults and keeps it, and the tree is
// built again. The bits come from the server's mask properties.

#include <QDialog>
#include <array>
#include <utility>

#include "gui/common/ServerMask.h"
#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

class QCheckBox;

namespace qrn::gui {

class QrnApp;

class UpdateWorkspaceDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 172;
  static constexpr int kSetupId = 1024;
  static constexpr int kSmbiosId = 1025;
  static constexpr int kFanControlId = 1026;
  static constexpr int kSplashId = 1027;
  static constexpr int kBomId = 1028;
  static constexpr int kModulesId = 1117;

  explicit UpdateWorkspaceDlg(QrnApp& app, QWidget* parent = nullptr);

  void accept() override;

 private:
  void setupUi();
  void onInitDialog();
  // The OR of the checked boxes' bits, hidden boxes included.
  LONG checkedMask(IServer* server) const;
  void fail183();

  QrnApp& app_;
  QCheckBox* setup_ = nullptr;
  QCheckBox* smbios_ = nullptr;
  QCheckBox* fanControl_ = nullptr;
  QCheckBox* bom_ = nullptr;
  QCheckBox* splash_ = nullptr;
  QCheckBox* modules_ = nullptr;
  // Each box with its server mask property, in the order the mask is built.
  std::array<std::pair<QCheckBox*, ServerMaskProperty>, 6> bits_{};
};

}  // namespace qrn::gui
