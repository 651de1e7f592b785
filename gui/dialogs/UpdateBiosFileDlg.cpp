/*
 * Moves the open workspace to another release file that the user picks. accept() checks the path
 * and runs update(), which first queries the server and asks about the logo, and only then makes
 * the calls that change the workspace. Server failures travel up as ComError and end in accept(),
 * where the `transferred` flag tells whether the change had already begun. If no workspace is
 * open, the dialog just closes on a valid path.
 */
#include "gui/dialogs/UpdateBiosFileDlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/ReleaseRefusal.h"
#include "gui/common/ServerMask.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/document/QrnDoc.h"
#include "platform/SafeArray.h"
#include "server/typelib/ServerErrors.h"

namespace qrn::gui {
namespace {

// Lets the holder destroy the array on each way out of a function, early returns and exceptions
// included. unique_ptr doesn't call it for a null array.
struct SafeArrayRelease {
  void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using SafeArrayHolder = std::unique_ptr<SAFEARRAY, SafeArrayRelease>;

// Reads the component mask from the workspace afresh at each call, so a test made after the
// transfer sees the mask as it is then. With mask 0x6 and a component bit of 0x2 the AND gives
// 0x2, so the answer is true.
bool holds(IServer* server, IWorkspace* workspace, ServerMaskProperty get) {
  LONG mask = 0;
  check(workspace->get_SubsystemMask(&mask));
  return (mask & serverMask(server, get)) != 0;
}

// The message of a failed update, by the error raised.
int messageOf(HRESULT code) {
  switch (code) {
    case QRN_E_MAP_INCOMPLETE:
      return IDS_UPDATE_USE_OTHER_TOOL;
    case QRN_E_MAP_REVISION_TOO_NEW:
      return IDS_UPDATE_RELEASE_NEWER;
    case QRN_E_RELEASE_NOT_SUPPORTED:
      return IDS_RELEASE_NOT_SUPPORTED;
    default:
      return IDS_CHANGE_BIOS_FAILED;
  }
}

}  // namespace

UpdateBiosFileDlg::UpdateBiosFileDlg(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  setupUi();
  onInitDialog();
}

// The edit reports its focus going while the dialog is half destroyed.
UpdateBiosFileDlg::~UpdateBiosFileDlg() { disconnect(newFile_, nullptr, this, nullptr); }

void UpdateBiosFileDlg::setupUi() {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Update Workspace to a Different BIOS File"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  oldFile_ = new QLineEdit;
  oldFile_->setObjectName(QString::number(kOldFileId));
  oldFile_->setEnabled(false);
  oldFile_->setMinimumWidth(360);
  newFile_ = new QLineEdit;
  newFile_->setObjectName(QString::number(kNewFileId));
  // Stays read-only even once it is enabled, so the user can set the path only through the file
  // dialog.
  newFile_->setReadOnly(true);
  newFile_->setEnabled(false);
  auto* browse = new QPushButton(QStringLiteral("Browse..."));
  browse->setObjectName(QString::number(kBrowseId));
  grid->addWidget(new QLabel(QStringLiteral("Old BIOS file")), 0, 0);
  grid->addWidget(oldFile_, 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("New BIOS file")), 2, 0);
  grid->addWidget(newFile_, 3, 0);
  grid->addWidget(browse, 3, 1);
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox;
  update_ = buttons->addButton(QStringLiteral("Update"), QDialogButtonBox::AcceptRole);
  update_->setObjectName(QStringLiteral("1"));
  update_->setDefault(true);
  update_->setEnabled(false);
  buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &UpdateBiosFileDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browse, &QPushButton::clicked, this, &UpdateBiosFileDlg::onBrowse);
  connect(newFile_, &QLineEdit::editingFinished, this, &UpdateBiosFileDlg::ValidatePath);
}

// With no open workspace the old path stays empty. If the server can't name the map file, the user
// gets a message and the program is told to close.
void UpdateBiosFileDlg::onInitDialog() {
  QrnDoc* document = app_.document();
  const CComPtr<IWorkspace> workspace = document ? document->workspace() : CComPtr<IWorkspace>();
  if (!workspace) return;
  CComBSTR mapFile;
  if (SUCCEEDED(workspace->get_MapFilePath(&mapFile))) {
    oldFile_->setText(toQString(mapFile));
    return;
  }
  app_.services().prompter.messageBox(this, loadString(IDS_ERROR_APP_CLOSE), MB_ICONERROR);
  app_.postClose();
}

void UpdateBiosFileDlg::onBrowse() {
  FileDialogRequest request;
  request.owner = this;
  request.filter = QStringLiteral("Quarnel BIOS Files (*.qrn)|*.qrn||");
  request.defaultSuffix = QStringLiteral("qrn");
  request.initialName = newFile_->text();
  request.initialFolder = app_.settings().biosDefaultDir;
  const QString path = app_.services().prompter.openFile(request);
  if (path.isEmpty()) return;
  newFile_->setText(path);
  update_->setEnabled(true);
  newFile_->setEnabled(true);
}

// Tests the text against the disk as it is now, so a file deleted after it was chosen fails. A
// folder fails although it exists.
bool UpdateBiosFileDlg::ValidatePath() {
  const QFileInfo file(newFile_->text());
  const bool valid = !newFile_->text().isEmpty() && file.exists() && !file.isDir();
  update_->setEnabled(valid);
  return valid;
}

void UpdateBiosFileDlg::accept() {
  if (!ValidatePath()) {
    app_.services().prompter.messageBox(this, loadString(IDS_FILE_NOT_VALID), MB_ICONEXCLAMATION);
    newFile_->setFocus();
    return;
  }
  QrnDoc* document = app_.document();
  const CComPtr<IWorkspace> workspace = document ? document->workspace() : CComPtr<IWorkspace>();
  if (!workspace) {
    QDialog::accept();
    return;
  }
  // update() sets this through a reference, so the value survives an exception, which a return
  // value wouldn't.
  bool transferred = false;
  try {
    switch (update(*document, workspace, toBstr(newFile_->text()), transferred)) {
      case Outcome::Cancelled:
        // Nothing has been changed yet, so the dialog stays open and another file can be chosen.
        return;
      case Outcome::StoppedAfterTransfer:
        showPartialMove(*document);
        return;
      case Outcome::Done:
        break;
    }
  } catch (const ComError& error) {
    app_.services().prompter.messageBox(
        this, releaseRefusalText(error.code(), messageOf(error.code()), newFile_->text()), MB_ICONERROR);
    if (transferred) showPartialMove(*document);
  } catch (...) {
    app_.services().prompter.messageBox(this, loadString(IDS_CHANGE_BIOS_FAILED), MB_ICONERROR);
    app_.postClose();
  }
  QDialog::accept();
}

UpdateBiosFileDlg::Outcome UpdateBiosFileDlg::update(QrnDoc& document, IWorkspace* workspace,
                                                     const CComBSTR& newFile, bool& transferred) {
  const CComPtr<IServer> server = app_.server();
  IServer* const calls = checkPointer(server.p);
  // The first call only asks: its answer in the flags and the logo name decides the question
  // below.
  HRESULT flags = QRN_UPDATE_QUERY;
  CComBSTR logoName;
  check(calls->UpdateFlexWorkspace(workspace, newFile, &flags, &logoName));
  HRESULT transferFlags = 0;
  if (!askAboutLogo(flags, logoName, transferFlags)) return Outcome::Cancelled;
  // The string is freed before its address goes out again, since the next call may put a new
  // pointer there.
  logoName.Empty();

  // Set before the call, not after it: a transfer that fails halfway may have changed the
  // workspace, and accept() then still refreshes the views.
  transferred = true;
  check(calls->UpdateFlexWorkspace(workspace, newFile, &transferFlags, &logoName));
  // A workspace without modules (or one whose new release has none) has no
  // module report: the workspace refuses its module object.
  if (holds(calls, workspace, &IServer::get_SUB_SYS_MASK_FLEX) && !reportMissingModules(workspace))
    return Outcome::StoppedAfterTransfer;
  check(calls->UpdateNonFlexWorkspace(workspace, newFile));
  // The mask is read again here, so the fan-control question appears only if the workspace holds
  // that component after the steps above.
  if (holds(calls, workspace, &IServer::get_SUB_SYS_MASK_ENVCTL)) updateFanControl(calls);

  document.updateAllViews(QrnDoc::RebuildTree);
  app_.clearStatusPane();
  return Outcome::Done;
}

// Turns the query's answer into the flags of the transfer. The user has a choice only when there
// is a logo name and the answer is QRN_S_LOGO_BOTH; QRN_S_LOGO_OLD_ONLY gives just a notice, and
// everything but that choice counts as No. Yes gives 0x11, No gives 0x10, and Cancel returns false
// with transferFlags untouched.
bool UpdateBiosFileDlg::askAboutLogo(HRESULT answeredFlags, const CComBSTR& logoName,
                                     HRESULT& transferFlags) {
  int answer = IDNO;
  if (logoName.Length() != 0) {
    Prompter& prompter = app_.services().prompter;
    if (answeredFlags == QRN_S_LOGO_BOTH) {
      answer = prompter.messageBox(this, formatText(loadString(IDS_CARRY_SPLASH), {toQString(logoName)}),
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    } else if (answeredFlags == QRN_S_LOGO_OLD_ONLY) {
      prompter.messageBox(this, loadString(IDS_NO_SPLASH_MODULE), MB_ICONINFORMATION);
    }
  }
  if (answer == IDCANCEL) return false;
  transferFlags =
      answer == IDYES ? (QRN_UPDATE_CARRY_MODULES | QRN_UPDATE_CARRY_LOGO) : QRN_UPDATE_CARRY_MODULES;
  return true;
}

bool UpdateBiosFileDlg::reportMissingModules(IWorkspace* workspace) {
  CComPtr<IFlex> flex;
  check(workspace->get_Flex(&flex));
  SAFEARRAY* missing = nullptr;
  check(checkPointer(flex.p)->RetrieveMissingFlexModules(&missing));
  const SafeArrayHolder holder(missing);
  QString report;
  // The bounds start as an empty range, 0 to -1. The upper bound is inclusive, so bounds 0 and 2
  // give three names.
  LONG lower = 0;
  LONG upper = -1;
  if (missing && SUCCEEDED(SafeArrayGetLBound(missing, 1, &lower)) &&
      SUCCEEDED(SafeArrayGetUBound(missing, 1, &upper)) && upper >= lower) {
    report = loadString(IDS_MODULES_NOT_SUPPORTED) + QStringLiteral("\n");
    for (LONG index = lower; index <= upper; ++index) {
      // SafeArrayGetElement hands out a copy of the string, which has to be freed here; the array
      // frees its own.
      BSTR name = nullptr;
      if (FAILED(SafeArrayGetElement(missing, &index, &name))) return false;
      report += QStringLiteral("\t") + toQString(name) + QStringLiteral("\n");
      SysFreeString(name);
    }
  }
  VARIANT_BOOL allTransferred = VARIANT_FALSE;
  if (FAILED(flex->get_AllTransferred(&allTransferred))) return false;
  if (!allTransferred) {
    if (!report.isEmpty()) report += QStringLiteral("\n\n");
    report += loadString(IDS_NOT_ALL_TRANSFERRED);
  }
  if (!report.isEmpty()) app_.services().prompter.messageBox(this, report, MB_OK);
  return true;
}

// The server updates the values first, and its answer in `lost` picks the wording of the question.
// Only an explicit No resets them; another answer keeps the updated values.
void UpdateBiosFileDlg::updateFanControl(IServer* server) {
  VARIANT_BOOL lost = VARIANT_FALSE;
  check(server->UpdateThermalSettings(&lost));
  const int question = lost ? IDS_APPLY_SOME_THERMAL : IDS_APPLY_THERMAL;
  if (app_.services().prompter.messageBox(this, loadString(question), MB_YESNO | MB_ICONQUESTION) == IDNO)
    check(server->ResetThermalSettings());
}

void UpdateBiosFileDlg::showPartialMove(QrnDoc& document) {
  document.setModified(true);
  document.updateAllViews(QrnDoc::RebuildTree);
}

}  // namespace qrn::gui
