#pragma once
// "Update Workspace to a Different BIOS File" (dialog 173): moves the open
// workspace to another release through the server's calls, in order: what the
// boot logo can do, the logo question, the module transfer and the report of
// the modules left behind, the setup settings, then the fan-control values
// carried over or reset. The first call changes nothing, so a cancel or a
// failure before the transfer leaves the workspace as it was.

#include <QDialog>
#include <QString>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

class QLineEdit;
class QPushButton;

namespace qrn::gui {

class AppContext;
class QrnDoc;

class UpdateBiosFileDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 173;
  static constexpr int kNewFileId = 1062;
  static constexpr int kBrowseId = 1063;
  static constexpr int kOldFileId = 1064;

  explicit UpdateBiosFileDlg(AppContext& app, QWidget* parent = nullptr);
  ~UpdateBiosFileDlg() override;

  void onBrowse();
  // Edit 1062 names an existing file that is no folder; Update follows the answer.
  bool ValidatePath();
  // The update.
  void accept() override;

 private:
  // How far the update came.
  enum class Outcome { Done, Cancelled, StoppedAfterTransfer };

  void setupUi();
  void onInitDialog();
  Outcome update(QrnDoc& document, IWorkspace* workspace, const CComBSTR& newFile, bool& transferred);
  // The transfer call's flags: 0x11 or 0x10, or nothing when the user cancelled.
  bool askAboutLogo(HRESULT answeredFlags, const CComBSTR& logoName, HRESULT& transferFlags);
  // False when the report could not be read (the update stops without a message).
  bool reportMissingModules(IWorkspace* workspace);
  void updateFanControl(IServer* server);
  // After the transfer the workspace is on its way to the new release: the
  // tree shows its real state and closing asks to save it.
  void showPartialMove(QrnDoc& document);

  AppContext& app_;
  QLineEdit* oldFile_ = nullptr;
  QLineEdit* newFile_ = nullptr;
  QPushButton* update_ = nullptr;
};

}  // namespace qrn::gui
