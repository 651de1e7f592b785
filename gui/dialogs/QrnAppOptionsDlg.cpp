/*
 * Lets the user edit five default folders and two warning switches of the application settings.
 * The constructor builds the widgets and fills them from the settings; nothing is written back
 * until OK, when accept() tests each folder first and stores the values only if they all pass. One
 * table of rows ties an edit, its button, its label and its settings member together, so building,
 * loading, checking and saving walk the same list. Widgets are found again by object name, the
 * decimal form of the control id.
 */
#include "gui/dialogs/QrnAppOptionsDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/AppContext.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/Prompter.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"

namespace qrn::gui {
namespace {

// One folder setting: the ids of its edit and its button, its label, and a pointer to the
// ProfileSettings member it loads from and saves to, so the loops below need no code per folder.
struct FolderRow {
  int editId;
  int browseId;
  const char* label;
  QString ProfileSettings::*folder;
};

// In the order the fields are checked.
constexpr FolderRow kFolderRows[] = {
    {QrnAppOptionsDlg::kWorkspaceDirId, QrnAppOptionsDlg::kWorkspaceBrowseId, "Workspace default directory",
     &ProfileSettings::workspaceDefaultDir},
    {QrnAppOptionsDlg::kBiosDirId, QrnAppOptionsDlg::kBiosBrowseId, "BIOS default directory",
     &ProfileSettings::biosDefaultDir},
    {QrnAppOptionsDlg::kIniDirId, QrnAppOptionsDlg::kIniBrowseId, "INI default directory",
     &ProfileSettings::iniDefaultDir},
    {QrnAppOptionsDlg::kPackageDirId, QrnAppOptionsDlg::kPackageBrowseId,
     "Custom BIOS Update default directory", &ProfileSettings::pellarDefaultDir},
    {QrnAppOptionsDlg::kReportDirId, QrnAppOptionsDlg::kReportBrowseId, "Report default directory",
     &ProfileSettings::reportDefaultDir},
};

QCheckBox* checkBox(int id, const QString& text) {
  auto* box = new QCheckBox(text);
  box->setObjectName(QString::number(id));
  return box;
}

}  // namespace

void BrowseForFolder(Prompter& prompter, QWidget* owner, const QString& title, QString& folder) {
  // The Qt dialog has no path to the platform's "Error" boxes: an empty answer is a cancel.
  const QString chosen = prompter.chooseFolder(owner, title, folder);
  if (!chosen.isEmpty()) folder = chosen;
}

bool IsValidFolder(const QString& folder) { return folder.isEmpty() || QFileInfo(folder).isDir(); }

QrnAppOptionsDlg::QrnAppOptionsDlg(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  // Has to come first, because edit() finds nothing until the named widgets belong to the dialog.
  setupUi();
  const ProfileSettings& settings = app_.settings();
  for (const FolderRow& row : kFolderRows) edit(row.editId)->setText(settings.*row.folder);
  warnAdvanced_->setChecked(settings.warnAdvancedCmos != 0);
  warnThermal_->setVisible(true);
  warnThermal_->setChecked(settings.warnThermal != 0);
}

void QrnAppOptionsDlg::setupUi() {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Options"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int line = 0;
  for (const FolderRow& row : kFolderRows) {
    auto* folder = new QLineEdit;
    folder->setObjectName(QString::number(row.editId));
    folder->setMinimumWidth(320);
    auto* browse = new QPushButton(QStringLiteral("Browse..."));
    browse->setObjectName(QString::number(row.browseId));
    // Each folder takes two grid rows: the label spans both columns of the first, the edit and its
    // button share the second. The first folder uses rows 0 and 1, the second rows 2 and 3.
    grid->addWidget(new QLabel(QString::fromUtf8(row.label)), line++, 0, 1, 2);
    grid->addWidget(folder, line, 0);
    grid->addWidget(browse, line++, 1);
    const int editId = row.editId;
    connect(browse, &QPushButton::clicked, this, [this, editId] { onBrowse(editId); });
  }
  // Joining the grid to the dialog's layout makes the dialog the parent of its widgets, which
  // findChild() in edit() depends on.
  layout->addLayout(grid);
  warnAdvanced_ =
      checkBox(kWarnAdvancedId, QStringLiteral("Warn me before modifying advanced BIOS settings"));
  warnThermal_ = checkBox(kWarnThermalId, QStringLiteral("Warn me before modifying Tavix Zephrane settings"));
  layout->addWidget(warnAdvanced_);
  layout->addWidget(warnThermal_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QrnAppOptionsDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QLineEdit* QrnAppOptionsDlg::edit(int id) const { return findChild<QLineEdit*>(QString::number(id)); }

void QrnAppOptionsDlg::onBrowse(int editId) {
  QLineEdit* folderEdit = edit(editId);
  QString folder = folderEdit->text();
  BrowseForFolder(app_.services().prompter, this, loadString(IDS_CHOOSE_DIRECTORY), folder);
  folderEdit->setText(folder);
}

void QrnAppOptionsDlg::accept() {
  // The fields are all tested before any is stored, so a bad one leaves the settings untouched.
  // The first bad field in table order gets the message and the focus, and the dialog stays open.
  for (const FolderRow& row : kFolderRows) {
    if (IsValidFolder(edit(row.editId)->text())) continue;
    app_.services().prompter.messageBox(this, loadString(IDS_INVALID_DIRECTORY), MB_ICONERROR);
    edit(row.editId)->setFocus();
    return;
  }
  ProfileSettings& settings = app_.settings();
  for (const FolderRow& row : kFolderRows) settings.*row.folder = edit(row.editId)->text();
  settings.warnAdvancedCmos = warnAdvanced_->isChecked() ? 1 : 0;
  settings.warnThermal = warnThermal_->isChecked() ? 1 : 0;
  QDialog::accept();
}

}  // namespace qrn::gui
