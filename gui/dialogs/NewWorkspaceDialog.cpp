/*
 * Asks for a BIOS file and for the components of a new workspace. Browsing comes first: it stores
 * the path and the server's two answers about the file, and these decide which component boxes are
 * offered. OK checks the path again, then leaves the file name in releaseFile_ and the chosen
 * components in mask_. A ComError from reading a mask goes to closeAfterError.
 */
#include "gui/dialogs/NewWorkspaceDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/ServerMask.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"

namespace qrn::gui {
namespace {

// Ticks an offered box anew at each call, so choosing another file undoes a box the user had
// cleared.
void offer(QCheckBox* check, bool offered) {
  check->setVisible(offered);
  if (!offered) return;
  check->setChecked(true);
  check->setEnabled(true);
}

}  // namespace

NewWorkspaceDialog::NewWorkspaceDialog(AppContext& app, QWidget* parent)
    : QDialog(parent), app_(app), server_(app.server()) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Create A Workspace"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("BIOS file location")));
  auto* fileRow = new QHBoxLayout;
  file_ = new QLineEdit;
  file_->setObjectName(QString::number(kFileEditId));
  file_->setReadOnly(true);
  file_->setEnabled(false);
  auto* browseButton = new QPushButton(QStringLiteral("Browse..."));
  browseButton->setObjectName(QString::number(kBrowseId));
  fileRow->addWidget(file_);
  fileRow->addWidget(browseButton);
  layout->addLayout(fileRow);

  layout->addWidget(components_.group);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setEnabled(false);
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &NewWorkspaceDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browseButton, &QPushButton::clicked, this, &NewWorkspaceDialog::browse);
  connect(file_, &QLineEdit::editingFinished, this, &NewWorkspaceDialog::validatePath);

  // The values are thrown away; reading all six masks here shows whether the server can answer
  // before the user has chosen anything.
  try {
    for (auto get : {&IServer::get_SUB_SYS_MASK_BOM, &IServer::get_SUB_SYS_MASK_CMOS,
                     &IServer::get_SUB_SYS_MASK_ENVCTL, &IServer::get_SUB_SYS_MASK_SMBIOS,
                     &IServer::get_SUB_SYS_MASK_SPLASH, &IServer::get_SUB_SYS_MASK_FLEX})
      serverMask(server_, get);
  } catch (const ComError&) {
    app_.closeAfterError(this);
  }
  components_.bom->setVisible(false);
  components_.splash->setVisible(false);
  // These boxes wait for browse, since what they may offer depends on the chosen file.
  for (QCheckBox* check :
       {components_.setup, components_.smbios, components_.fanControl, components_.modules})
    check->setEnabled(false);
}

// The edit reports its focus going while the dialog is half destroyed.
NewWorkspaceDialog::~NewWorkspaceDialog() { disconnect(file_, nullptr, this, nullptr); }

void NewWorkspaceDialog::browse() {
  FileDialogRequest request;
  request.owner = this;
  request.filter = QStringLiteral("Quarnel BIOS Files (*.qrn)|*.qrn||");
  request.defaultSuffix = QStringLiteral("qrn");
  request.initialName = file_->text();
  request.initialFolder = app_.settings().biosDefaultDir;
  const QString path = app_.services().prompter.openFile(request);
  // Cancelling leaves the earlier path, answers and ticks as they were.
  if (path.isEmpty()) return;
  file_->setText(path);
  const CComBSTR bstr = toBstr(path);
  if (!server_ || FAILED(server_->IsFlexBios(bstr, &modulesAnswer_))) {
    app_.services().prompter.messageBox(this, loadString(IDS_NO_FLEX_INFORMATION), MB_ICONERROR);
    app_.postClose();
  }
  if (server_) server_->IsZephraneBIOS(bstr, &fanControlAnswer_);
  ok_->setEnabled(true);
  file_->setEnabled(true);
  // Must follow both server calls, because it reads the answers they store.
  applyReleaseChoices();
}

void NewWorkspaceDialog::applyReleaseChoices() {
  try {
    serverMask(server_, &IServer::get_SUB_SYS_MASK_ENVCTL);
    serverMask(server_, &IServer::get_SUB_SYS_MASK_FLEX);
    components_.bom->setVisible(false);
    components_.splash->setVisible(false);
    offer(components_.setup, true);
    offer(components_.smbios, true);
    // A hidden box keeps its check mark.
    offer(components_.fanControl, fanControlAnswer_ != VARIANT_FALSE);
    offer(components_.modules, modulesAnswer_ != VARIANT_FALSE);
  } catch (const ComError&) {
    app_.closeAfterError(this);
  }
}

// Looks only at the disk: an existing file of any suffix passes, while an empty path or a folder
// does not. OK is enabled or disabled to match.
bool NewWorkspaceDialog::validatePath() {
  const QFileInfo file(file_->text());
  const bool valid = !file_->text().isEmpty() && file.exists() && !file.isDir();
  ok_->setEnabled(valid);
  return valid;
}

void NewWorkspaceDialog::accept() {
  // The file may have gone since OK was enabled, so the path is tested again; on failure the
  // dialog stays open.
  if (!validatePath()) {
    app_.services().prompter.messageBox(this, loadString(IDS_FILE_NOT_VALID), MB_ICONEXCLAMATION);
    file_->setFocus();
    return;
  }
  releaseFile_ = file_->text();
  mask_ = 0;
  try {
    // Joins the bits of the checked boxes with OR: if two of them answered 2 and 8, mask_ would be
    // 10. The BOM and splash boxes start unchecked and are not offered in this dialog, so they add
    // nothing.
    for (const auto& [check, get] : components_.bits())
      if (check->isChecked()) mask_ |= serverMask(server_, get);
  } catch (const ComError&) {
    app_.closeAfterError(this);
  }
  QDialog::accept();
}

}  // namespace qrn::gui
