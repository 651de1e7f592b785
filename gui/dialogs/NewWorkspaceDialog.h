#pragma once
// "Create A Workspace" (dialog 141): the release's map file and the components
// the new workspace holds. Modules and fan control are offered only when the
// server says the chosen release supports them; the bits come from the
// server's mask properties, never from constants.

#include <QDialog>
#include <QString>

#include "gui/dialogs/ComponentBoxes.h"
#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

class QLineEdit;
class QPushButton;

namespace qrn::gui {

class AppContext;

class NewWorkspaceDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 141;
  static constexpr int kFileEditId = 1030;
  static constexpr int kBrowseId = 1034;

  explicit NewWorkspaceDialog(AppContext& app, QWidget* parent = nullptr);
  ~NewWorkspaceDialog() override;

  const QString& releaseFile() const { return releaseFile_; }
  LONG mask() const { return mask_; }

  void browse();
  // The edit names an existing file that is no folder; OK follows the answer.
  bool validatePath();
  void accept() override;

 private:
  void applyReleaseChoices();

  AppContext& app_;
  CComPtr<IServer> server_;
  QLineEdit* file_ = nullptr;
  QPushButton* ok_ = nullptr;
  ComponentBoxes components_{QStringLiteral("Add components to workspace")};
  QString releaseFile_;
  LONG mask_ = 0;
  VARIANT_BOOL modulesAnswer_ = VARIANT_FALSE;
  VARIANT_BOOL fanControlAnswer_ = VARIANT_FALSE;
};

}  // namespace qrn::gui
