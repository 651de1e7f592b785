/*
 * Has the server write a text report on the subsystems ticked in the dialog. SetDocument ticks the
 * boxes from the workspace's subsystem mask; OnOK asks for a path, combines the bits of the ticked
 * boxes and hands both to the workspace's report object. Both steps walk boxes_, which pairs each
 * check box with the server property that yields its bit. Cancelling the file dialog returns to
 * this one, while a finished attempt closes it whether it succeeded or not.
 */
#include "gui/output/GenerateReportDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/ServerMask.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/WriteFailure.h"
#include "gui/document/QrnDoc.h"

namespace qrn::gui {
namespace {

// Created without a parent; adding it to the group's grid gives it one, which then deletes it.
QCheckBox* box(int id, const char* text) {
  auto* check = new QCheckBox(QString::fromUtf8(text));
  check->setObjectName(QString::number(id));
  return check;
}

}  // namespace

GenerateReportDlg::GenerateReportDlg(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Generate Report"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Select components to report"));
  auto* grid = new QGridLayout(group);
  QCheckBox* setup = box(kSetupId, "BIOS Settings");
  QCheckBox* smbios = box(kSmbiosId, "SMBIOS");
  QCheckBox* fanControl = box(kFanControlId, "Tavix\u00ae Zephrane");
  modules_ = box(kModulesId, "Flex Modules");
  QCheckBox* splash = box(kSplashId, "Splash");
  QCheckBox* bom = box(kBomId, "BOM");
  grid->addWidget(setup, 0, 0);
  grid->addWidget(smbios, 1, 0);
  grid->addWidget(fanControl, 0, 1);
  grid->addWidget(modules_, 1, 1);
  grid->addWidget(splash, 2, 0);
  grid->addWidget(bom, 2, 1);
  layout->addWidget(group);
  // The order matters: onInitDialog hides entries 0 and 4 by index.
  boxes_[0] = {bom, &IServer::get_SUB_SYS_MASK_BOM};
  boxes_[1] = {setup, &IServer::get_SUB_SYS_MASK_CMOS};
  boxes_[2] = {fanControl, &IServer::get_SUB_SYS_MASK_ENVCTL};
  boxes_[3] = {smbios, &IServer::get_SUB_SYS_MASK_SMBIOS};
  boxes_[4] = {splash, &IServer::get_SUB_SYS_MASK_SPLASH};
  boxes_[5] = {modules_, &IServer::get_SUB_SYS_MASK_FLEX};

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("2"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &GenerateReportDlg::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void GenerateReportDlg::SetDocument(QrnDoc* document) {
  document_ = document;
  onInitDialog();
}

LONG GenerateReportDlg::bit(ServerMaskProperty property) const {
  return serverMask(app_.server().p, property);
}

void GenerateReportDlg::onInitDialog() {
  try {
    const CComPtr<IWorkspace> workspace = document_ ? document_->workspace() : CComPtr<IWorkspace>();
    LONG w = 0;
    check(checkPointer(workspace.p)->get_SubsystemMask(&w));
    for (const Box& b : boxes_) {
      // A subsystem the workspace lacks leaves its box grey and unticked, so it adds nothing to
      // the report mask.
      const bool held = (w & bit(b.bit)) != 0;
      b.check->setVisible(true);
      b.check->setEnabled(held);
      b.check->setChecked(held);
    }
    // Hiding does not untick. If the workspace holds BOM and SMBIOS, the user sees only SMBIOS
    // ticked, but OnOK still puts both bits into the mask.
    boxes_[0].check->setVisible(false);  // BOM
    boxes_[4].check->setVisible(false);  // Splash
    if (!(w & bit(&IServer::get_SUB_SYS_MASK_FLEX))) modules_->setVisible(false);
  } catch (...) {
    app_.closeAfterError(this);
  }
}

void GenerateReportDlg::OnOK() {
  FileDialogRequest request;
  request.owner = this;
  request.initialFolder = app_.settings().reportDefaultDir;
  request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
  request.defaultSuffix = QStringLiteral("txt");
  request.confirmOverwrite = true;
  const QString path = app_.services().prompter.saveFile(request);
  // Returns before accept, so the dialog stays open with its ticks unchanged.
  if (path.isEmpty()) return;
  const CComPtr<IWorkspace> workspace = document_ ? document_->workspace() : CComPtr<IWorkspace>();
  if (workspace) {
    bool generated = false;
    // Drops any earlier file failure, so the error text below can only name one from this report.
    forgetFileFailure();
    try {
      LONG mask = 0;
      for (const Box& b : boxes_)
        if (b.check->isChecked()) mask |= bit(b.bit);
      CComPtr<IReport> report;
      check(workspace->get_Report(&report));
      check(checkPointer(report.p)->GenerateReport(toBstr(path), mask));
      // Reached only when no call above has thrown. The empty catch leaves it false, and the
      // result is reported once, outside the try block.
      generated = true;
    } catch (...) {
    }
    if (generated) {
      app_.services().prompter.messageBox(this, loadString(IDS_FILE_GENERATED), MB_ICONINFORMATION);
    } else {
      app_.services().prompter.messageBox(
          this, withFailureLine(loadString(IDS_FAILED_TO_GENERATE), takeFileFailure()), MB_ICONERROR);
      // A failed report also asks the program to close, after the message has been shown.
      app_.postClose();
    }
  }
  // Also reached without a workspace, in which case nothing is written and no message appears.
  accept();
}

}  // namespace qrn::gui
