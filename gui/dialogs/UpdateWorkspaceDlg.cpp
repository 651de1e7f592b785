/*
 * Shows which components the open workspace has and hands the user's selection to the server.
 * onInitDialog() reads the server's bits and the workspace mask into the check boxes; accept()
 * turns the boxes back into one mask, passes it on and has the views rebuilt. Both take the
 * workspace from the current document, leave the server alone when there is none, and answer a
 * ComError with closeAfterError().
 */
#include "gui/dialogs/UpdateWorkspaceDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/ServerMask.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"

namespace qrn::gui {
UpdateWorkspaceDlg::UpdateWorkspaceDlg(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  setupUi();
  onInitDialog();
}

void UpdateWorkspaceDlg::setupUi() {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Add/Remove Workspace Components"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(components_.group);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &UpdateWorkspaceDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void UpdateWorkspaceDlg::onInitDialog() {
  QrnDoc* document = app_.document();
  const CComPtr<IWorkspace> workspace = document ? document->workspace() : CComPtr<IWorkspace>();
  if (!workspace) return;
  try {
    const CComPtr<IServer> server = app_.server();
    const auto bits = components_.bits();
    std::array<LONG, bits.size()> values{};
    for (std::size_t i = 0; i < bits.size(); ++i) values[i] = serverMask(server, bits[i].second);
    // These two are only hidden, not left out: their checked state still counts in checkedMask(),
    // so a bit the workspace already has is passed back as it was.
    components_.bom->setVisible(false);
    components_.splash->setVisible(false);
    for (QCheckBox* shown : {components_.setup, components_.fanControl, components_.smbios}) {
      shown->setVisible(true);
      shown->setEnabled(true);
    }
    VARIANT_BOOL flexAvailable = VARIANT_FALSE;
    check(workspace->IsFlexAvailable(&flexAvailable));
    components_.modules->setVisible(flexAvailable != VARIANT_FALSE);
    components_.modules->setEnabled(flexAvailable != VARIANT_FALSE);
    LONG mask = 0;
    check(workspace->get_SubsystemMask(&mask));
    // A box is checked if the mask shares a bit with its value: with mask 0x5, a value of 0x4 is
    // checked and 0x2 is not.
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i].first->setChecked((mask & values[i]) != 0);
  } catch (const ComError&) {
    app_.closeAfterError(this);
  }
}

LONG UpdateWorkspaceDlg::checkedMask(IServer* server) const {
  LONG mask = 0;
  for (const auto& [check, get] : components_.bits()) {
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
      // ChangeWorkspace() gets the whole selection, not the difference from the former one, so the
      // mask must be complete before the call.
      const LONG mask = checkedMask(server);
      if (!components_.modules->isChecked()) app_.clearStatusPane();
      check(checkPointer(server.p)->ChangeWorkspace(workspace, mask));
      document->updateAllViews(QrnDoc::RebuildTree);
    } catch (const ComError&) {
      app_.closeAfterError(this);
    }
  }
  // Reached after an error and without a workspace too, so OK closes the dialog either way.
  QDialog::accept();
}

}  // namespace qrn::gui
