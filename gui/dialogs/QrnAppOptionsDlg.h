#pragma once
// "Options" (dialog 171): the five default folders and the two warning
// switches of the application. A folder field may stay empty; one that names
// anything but an existing folder keeps the dialog open.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace qrn::gui {

class Prompter;
class AppContext;

// The folder browser starting in `folder`; a chosen folder replaces it, a
// cancel (or an empty answer) leaves it as it was.
void BrowseForFolder(Prompter& prompter, QWidget* owner, const QString& title, QString& folder);
// An empty string or an existing folder.
bool IsValidFolder(const QString& folder);

class QrnAppOptionsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 171;
  static constexpr int kWorkspaceDirId = 1049;
  static constexpr int kWorkspaceBrowseId = 1050;
  static constexpr int kBiosDirId = 1051;
  static constexpr int kBiosBrowseId = 1052;
  static constexpr int kIniDirId = 1053;
  static constexpr int kIniBrowseId = 1054;
  static constexpr int kPackageDirId = 1058;
  static constexpr int kPackageBrowseId = 1059;
  static constexpr int kReportDirId = 1056;
  static constexpr int kReportBrowseId = 1057;
  static constexpr int kWarnAdvancedId = 1055;
  static constexpr int kWarnThermalId = 1068;

  explicit QrnAppOptionsDlg(AppContext& app, QWidget* parent = nullptr);

  // Browse for the folder of the edit with this id, starting in its text.
  void onBrowse(int editId);
  void accept() override;

 private:
  void setupUi();
  QLineEdit* edit(int id) const;

  AppContext& app_;
  QCheckBox* warnAdvanced_ = nullptr;
  QCheckBox* warnThermal_ = nullptr;
};

}  // namespace qrn::gui
