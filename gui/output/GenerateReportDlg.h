#pragma once
// "Generate Report" (dialog 168): the components to report, then a text file
// that the server's report object writes.

#include <QDialog>

#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

class QCheckBox;

namespace qrn::gui {

class AppContext;
class QrnDoc;

class GenerateReportDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 168;
  static constexpr int kSetupId = 1024, kSmbiosId = 1025, kFanControlId = 1041, kModulesId = 1126;
  static constexpr int kSplashId = 1027, kBomId = 1028;

  explicit GenerateReportDlg(AppContext& app, QWidget* parent = nullptr);

  // Stores the document and sets the boxes up from its workspace.
  void SetDocument(QrnDoc* document);
  void onInitDialog();
  void OnOK();

 private:
  struct Box {
    QCheckBox* check;
    HRESULT (IServer::*bit)(LONG*);
  };
  LONG bit(HRESULT (IServer::*property)(LONG*)) const;

  AppContext& app_;
  QrnDoc* document_ = nullptr;
  // In the order the mask is built: BOM, CMOS, ENVCTL, SMBIOS, SPLASH, FLEX.
  Box boxes_[6] = {};
  QCheckBox* modules_ = nullptr;
};

}  // namespace qrn::gui
