#pragma once
// "Generate Installation Files" (dialog 133): in one run the settings INI
// file, a customised flash image and the custom BIOS update package of the
// open workspace, each with its own check box, component boxes (the subsystem
// mask handed to the server), read-only file field and Browse button.

#include <QDialog>
#include <QString>
#include <functional>

#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qrn::gui {

class AppContext;
class QrnDoc;

class GenerateInstallFilesDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 133;
  // Settings INI file.
  static constexpr int kIniId = 1003, kIniSetupId = 1000, kIniSmbiosId = 1001, kIniFanControlId = 1002;
  static constexpr int kIniFileId = 1133, kIniBrowseId = 1134;
  // Flash image.
  static constexpr int kBioId = 1007, kBioSetupId = 1005, kBioSmbiosId = 1006, kBioModulesId = 1004;
  static constexpr int kBioFileId = 1110, kBioBrowseId = 1111;
  // Update package.
  static constexpr int kPackageId = 1014, kPackageSetupId = 1008, kPackageSmbiosId = 1011,
                       kPackageModulesId = 1012;
  static constexpr int kPackageFileId = 1136, kPackageBrowseId = 1137;
  static constexpr int kGenerateId = 1135;

  explicit GenerateInstallFilesDlg(AppContext& app, QWidget* parent = nullptr);
  ~GenerateInstallFilesDlg() override;

  // Stores the document and sets the controls up from its workspace.
  void SetDocument(QrnDoc* document);
  // Writes the flash-image-requested flag; returns 1.
  int GetBioAttempted(bool* attempted) const;

  void onInitDialog();
  void OnGenerate();
  HRESULT GenerateIniFile();
  HRESULT GenerateBioFile();
  HRESULT GenerateUpdatePackage();

 private:
  struct Output {
    QCheckBox* on = nullptr;
    QCheckBox* components[3] = {};
    QLineEdit* file = nullptr;
    QPushButton* browse = nullptr;
    QString name;
  };
  enum Which { Ini = 0, Bio = 1, Package = 2 };

  void setupUi();
  // Runs one output's work; a failure is mapped as that output's rows of the failure table say.
  HRESULT generate(Which which, const std::function<HRESULT()>& work);
  void toggled(Which which);
  void browse(Which which);
  LONG bit(HRESULT (IServer::*property)(LONG*)) const;
  LONG maskOf(Which which) const;
  bool zephraneConfigured(IWorkspace* workspace, LONG mask);
  HRESULT iniFailure(HRESULT hr);
  // The flash image's and the package's failure table; `which` names the group whose boxes 215 disables.
  HRESULT imageFailure(HRESULT hr, Which which);
  HRESULT generalFailure();
  void writePackage(IWorkspace* workspace, LONG mask);
  CComPtr<IWorkspace> workspace() const;
  void error(const QString& text);

  AppContext& app_;
  QrnDoc* document_ = nullptr;
  Output outputs_[3];
  QPushButton* generate_ = nullptr;
  bool bioAttempted_ = false;
};

}  // namespace qrn::gui
