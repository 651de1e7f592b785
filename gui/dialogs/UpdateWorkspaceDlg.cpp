#include "gui/dialogs/UpdateWorkspaceDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/app/QrnApp.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/ServerMask.h"
#include "gui/document/QrnDoc.h"

namespace qrn::gui {
namespace {

QCheckBox* box(int id, const QString& text) {
  auto* check = new QCheckBox(text);
  check->setObjectName(QString::number(id));
  return check;
}

}  // namespace

UpdateWorkspaceDlg::UpdateWorkspaceDlg(QrnApp& app, QWidget* parent) : QDialog(parent), app_(app) {
  setupUi();
  onInitDialog();
}

void UpdateWorkspaceDlg::setupUi() {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Add/Remove Workspace Components"));
  auto* layout = new QVBoxLayout(this);
  auto* components = new QGroupBox(QStringLiteral("Add components to or remove components from workspace"));
  auto* grid = new QGridLayout(components);
  setup_ = box(kSetupId, QStringLiteral("BIOS Settings"));
  smbios_ = box(kSmbiosId, QStringLiteral("SMBIOS"));
  fanControl_ = box(kFanControlId, QStringLiteral("Tavix® Zephrane"));
  bom_ = box(kBomId, QStringLiteral("BOM"));
  splash_ = box(kSplashId, QStringLiteral("Splash"));
  modules_ = box(kModulesId, QStringLiteral("Flex Modules"));
  bits_ = {{{bom_, &IServer::get_SUB_SYS_MASK_BOM},
            {setup_, &IServer::get_SUB_SYS_MASK_CMOS},
            {fanControl_, &IServer::get_SUB_SYS_MASK_ENVCTL},
            {smbios_, &IServer::get_SUB_SYS_MASK_SMBIOS},
            {splash_, &IServer::get_SUB_SYS_MASK_SPLASH},
            {modules_, &IServer::get_SUB_SYS_MASK_FLEX}}};
  grid->addWidget(setup_, 0, 0);
  grid->addWidget(smbios_, 1, 0);
  grid->addWidget(fanControl_, 0, 1);
  grid->addWidget(modules_, 1, 1);
  grid->addWidget(bom_, 2, 0);
  grid->addWidget(splash_, 2, 1);
  layout->addWidget(components);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &UpdateWorkspaceDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void UpdateWorkspaceDlg::fail183() {
  app_.services().prompter.messageBox(this, loadString(IDS_ERROR_APP_CLOSE), MB_ICONERROR);
  app_.postClose();
}

void UpdateWorkspaceDlg::onInitDialog() {
  QrnDoc* document = app_.document();
  const CComPtr<IWorkspace> workspace = document ? document->workspace() : CComPtr<IWorkspace>();
  if (!workspace) return;
  try {
    const CComPtr<IServer> server = app_.server();
    std::array<LONG, 6> values{};
    for (std::size_t i = 0; i < bits_.size(); ++i) values[i] = serverMask(server, bits_[i].second);
    bom_->setVisible(false);
    splash_->setVisible(false);
    for (QCheckBox* shown : {setup_, fanControl_, smbios_}) {
      shown->setVisible(true);
      shown->setEnabled(true);
    }
    VARIANT_BOOL flexAvailable = VARIANT_FALSE;
    check(workspace->IsFlexAvailable(&flexAvailable));
    modules_->setVisible(flexAvailable != VARIANT_FALSE);
    modules_->setEnabled(flexAvailable != VARIANT_FALSE);
    LONG mask = 0;
    check(workspace->get_SubsystemMask(&mask));
    for (std::size_t i = 0; i < bits_.size(); ++i) bits_[i].first->setChecked((mask & values[i]) != 0);
  } catch (const ComError&) {
    fail183();
  }
}

LONG UpdateWorkspaceDlg::checkedMask(IServer* server) const {
  LONG mask = 0;
  for (const auto& [check, get] : bits_) {
    const LONG bit = serverMask(server, get);
    if (check->isChecked()) mask |= bit;
  }
  return mask;
}

void UpdateWorkspaceDlg::accept() {
  QrnDoc* document = app_.document();
  const CComPtr<IWorkspace> workspace = document ? document->workspace() : CComPtr<IWorkspace>();
  if (workspace) {
    try {
      const CComPtr<IServer> server = app_.server();
      const LONG mask = checkedMask(server);
      if (!modules_->isChecked()) app_.clearStatusPane();
      check(checkPointer(server.p)->ChangeWorkspace(workspace, mask));
      document->updateAllViews(QrnDoc::RebuildTree);
    } catch (const ComError&) {
      fail183();
    }
  }
  QDialog::accept();
}

}  // namespace qrn::gui
