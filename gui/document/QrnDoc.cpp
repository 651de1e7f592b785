/*
 * Holds the open workspace together with its path, title, modified flag and selected item, and
 * carries out new, open, save and close through the server. fileSave() goes straight to
 * onSaveDocument() or, like fileSaveAs(), through doSave(), which asks for a path;
 * onSaveDocument() commits an open edit before the server writes the file. The methods that
 * create, open, save and close catch ComError and show a message. Views learn of changes through
 * the titleChanged and viewsUpdated signals.
 */
#include "gui/document/QrnDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <cerrno>
#include <utility>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/ReleaseRefusal.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/common/WriteFailure.h"
#include "server/typelib/ServerErrors.h"

namespace qrn::gui {
namespace {

// The document framework's own texts.
const QString kFailedToOpenDocument = QStringLiteral("Failed to open document.");
const QString kSaveChangesTo = QStringLiteral("Save changes to %s?");
const QString kWorkspaceFilter =
    QStringLiteral("Quarnel Workspace Files (*.qrw)|*.qrw|All Files (*.*)|*.*||");

int createFailureMessage(HRESULT hr) {
  switch (hr) {
    case QRN_E_LEGACY_MAP_SECTION:
      return IDS_CREATE_NEEDS_QRN;
    case QRN_E_FORMS_REVISION:
      return IDS_QRN_NOT_SUPPORTED;
    case QRN_E_MAP_REVISION_TOO_NEW:
      return IDS_RELEASE_NEWER;
    case QRN_E_MAP_INCOMPLETE:
      return IDS_USE_OTHER_TOOL;
    case QRN_E_RELEASE_NOT_SUPPORTED:
      return IDS_RELEASE_NOT_SUPPORTED;
    default:
      return IDS_OPEN_FAILED;
  }
}

// 0 when the file at `path` opens for reading, else why not (an errno value).
int readRefusal(const QByteArray& path) {
  // Non-blocking: a FIFO at the path would block the open until a writer came.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat info {};
  // A folder opens for reading without an error, so it is turned into EISDIR here. The result is
  // settled before close(), which may change errno.
  const int refusal = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  ::close(fd);
  return refusal;
}

bool requiresSave(IWorkspace* workspace) {
  VARIANT_BOOL value = VARIANT_FALSE;
  check(checkPointer(workspace)->get_RequiresSave(&value));
  return value != VARIANT_FALSE;
}

}  // namespace

QrnDoc::QrnDoc(AppContext& app, WorkspaceHistory& history, QString title)
    : app_(app), history_(history), title_(std::move(title)) {}

QrnDoc::~QrnDoc() = default;

// The signal goes out only when the flag really changes.
void QrnDoc::setModified(bool modified) {
  if (modified_ == modified) return;
  modified_ = modified;
  emit titleChanged(title_);
}

void QrnDoc::updateModifiedFromWorkspace() {
  if (workspace_ && !modified_) setModified(requiresSave(workspace_));
}

void QrnDoc::setPathName(const QString& path, bool addToRecent) {
  pathName_ = path;
  title_ = QFileInfo(path).fileName();
  if (addToRecent) history_.addRecentFile(path);
  emit titleChanged(title_);
}

bool QrnDoc::createWorkspace(const QString& releaseFile, LONG mask) {
  auto& prompter = app_.services().prompter;
  try {
    releaseFile_ = releaseFile;
    CComPtr<IServer> server = app_.server();
    CComPtr<IWorkspace> workspace;
    check(checkPointer(server.p)->NewWorkspace(mask, toBstr(releaseFile), &workspace));
    if (!workspace) {
      prompter.messageBox(app_.dialogOwner(), loadString(IDS_OPEN_FAILED), MB_ICONERROR);
      return false;
    }
    // Replaced only after the server has delivered a new workspace, so a failed call leaves the
    // former one in place.
    workspace_ = workspace;
    setModified(requiresSave(workspace_));
    QString folder = app_.settings().workspaceDefaultDir;
    if (!folder.isEmpty()) {
      if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
      // Only a proposal: as long as no file is there, fileSave() asks for a name. Folder
      // "/data/ws" and title "Board" give "/data/ws/Board", which proposedSaveName() extends to
      // "/data/ws/Board.qrw".
      pathName_ = folder + title_;
    }
    return true;
  } catch (const ComError& error) {
    const QString text = releaseRefusalText(error.code(), createFailureMessage(error.code()), releaseFile);
    prompter.messageBox(app_.dialogOwner(), withLine(text, app_.serverRefusal()), MB_ICONERROR);
  }
  return false;
}

bool QrnDoc::onOpenDocument(const QString& path) {
  auto& prompter = app_.services().prompter;
  const QByteArray native = QFile::encodeName(path);
  // The file is tried before the server sees it, so a missing or unreadable one, or a folder, is
  // reported with its system error. Two messages follow, the general text first and then the
  // detailed one.
  if (const int refusal = readRefusal(native)) {
    const FileFailure failure{native.toStdString(), refusal};
    prompter.messageBox(app_.dialogOwner(), kFailedToOpenDocument, MB_ICONERROR);
    prompter.messageBox(app_.dialogOwner(), withFailureLine(loadString(IDS_OPEN_FAILED), failure),
                        MB_ICONERROR);
    return false;
  }
  // Cleared so that what takeFileFailure() returns below belongs to this attempt and not to an
  // earlier one.
  forgetFileFailure();
  try {
    pathName_ = path;
    CComPtr<IServer> server = app_.server();
    CComPtr<IWorkspace> workspace;
    check(checkPointer(server.p)->OpenWorkspace(toBstr(path), &workspace));
    if (workspace) {
      workspace_ = workspace;
      return true;
    }
    prompter.messageBox(app_.dialogOwner(), withFailureLine(loadString(IDS_OPEN_FAILED), takeFileFailure()),
                        MB_ICONERROR);
  } catch (const ComError& error) {
    const QString text =
        error.code() == STG_E_FILEALREADYEXISTS
            ? loadString(IDS_OPEN_NEEDS_QRW)
            : withLine(withFailureLine(loadString(IDS_OPEN_FAILED), takeFileFailure()), app_.serverRefusal());
    prompter.messageBox(app_.dialogOwner(), text, MB_ICONERROR);
  }
  return false;
}

// True also when there is nothing that could hold an open edit. False means the edit could not be
// ended, and saving or closing then stops.
bool QrnDoc::commitPendingEdit() {
  OpenEdits* edits = app_.openEdits();
  return !edits || edits->endOpenEdits();
}

bool QrnDoc::onSaveDocument(const QString& path) {
  auto& prompter = app_.services().prompter;
  // The file holds what the cells show.
  if (!commitPendingEdit()) return false;
  if (QWidget* window = app_.dialogOwner()) window->setFocus();
  // Forgets what an earlier failed save left, so doSave() can't take it for the remains of this
  // one.
  failedSaveLeft_.reset();
  forgetFileFailure();
  try {
    // The path changes before the save is known to work; doSave() puts the former one back if it
    // fails.
    pathName_ = path;
    CComPtr<IServer> server = app_.server();
    check(checkPointer(server.p)->SaveWorkspace(workspace_, toBstr(path)));
    setModified(requiresSave(workspace_));
    return true;
  } catch (const ComError& error) {
    // Taken before the message box, since the file at the path could be replaced while the box is
    // open.
    failedSaveLeft_ = identityAt(path);
    // A failed save keeps the document modified and the program open, so no work is lost.
    const std::optional<FileFailure> failure = takeFileFailure();
    const QString text = error.code() == STG_E_ACCESSDENIED
                             ? loadString(IDS_SAVE_READ_ONLY)
                             : withFailureLine(loadString(IDS_SAVE_FAILED), failure);
    prompter.messageBox(app_.dialogOwner(), text, MB_ICONERROR);
  }
  return false;
}

bool QrnDoc::onCloseDocument() {
  if (!workspace_) return true;
  selectedItem_ = nullptr;
  try {
    CComPtr<IServer> server = app_.server();
    // The member is emptied before the call, so even a failed close leaves no workspace in the
    // document, and a second call returns true at once.
    CComPtr<IWorkspace> workspace = std::exchange(workspace_, CComPtr<IWorkspace>());
    check(checkPointer(server.p)->CloseWorkspace(workspace));
    return true;
  } catch (const ComError&) {
    app_.services().prompter.messageBox(app_.dialogOwner(), loadString(IDS_CLOSE_WORKSPACE_FAILED),
                                        MB_ICONERROR);
    app_.postClose();
  }
  return false;
}

// The answer says whether closing may go on: true for an unmodified document, for No and for a
// successful save; false for Cancel, a refused edit or a failed save. No leaves the modified flag
// set.
bool QrnDoc::saveModified() {
  // A value still in its editor counts as a change, and a refused one stops the close.
  if (!commitPendingEdit()) return false;
  if (!modified_) return true;
  const int answer = app_.services().prompter.messageBox(
      app_.dialogOwner(), formatText(kSaveChangesTo, {title_}), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  return fileSave();
}

// Case doesn't count: "a.QRW" stays as it is, while "a" becomes "a.qrw" and "a.txt" becomes
// "a.txt.qrw".
QString QrnDoc::proposedSaveName() const {
  const QString base = pathName_.isEmpty() ? title_ : pathName_;
  return base.endsWith(QStringLiteral(".qrw"), Qt::CaseInsensitive) ? base : base + QStringLiteral(".qrw");
}

bool QrnDoc::fileSave() {
  // A path with no file behind it yet (a new workspace) asks for a name first.
  if (pathName_.isEmpty() || !QFileInfo::exists(pathName_)) return doSave(proposedSaveName());
  return onSaveDocument(pathName_);
}

bool QrnDoc::fileSaveAs() { return doSave({}); }

bool QrnDoc::doSave(const QString& proposedPath) {
  FileDialogRequest request;
  request.owner = app_.dialogOwner();
  request.filter = kWorkspaceFilter;
  request.defaultSuffix = QStringLiteral("qrw");
  request.confirmOverwrite = true;
  if (proposedPath.isEmpty()) {
    request.initialFolder = app_.settings().workspaceDefaultDir;
  } else {
    const QFileInfo proposed(proposedPath);
    // A bare name such as "Board.qrw" has the path ".", so the default folder is used;
    // "/data/ws/Board.qrw" gives the folder "/data/ws" and the name "Board.qrw".
    request.initialFolder =
        proposed.path() == QStringLiteral(".") ? app_.settings().workspaceDefaultDir : proposed.path();
    request.initialName = proposed.fileName();
  }
  const QString path = app_.services().prompter.saveFile(request);
  if (path.isEmpty()) return false;
  // Noted before the save, because afterwards a file created by it couldn't be told from one that
  // was there already.
  const bool existed = QFileInfo::exists(path);
  const QString previousPath = pathName_;
  if (onSaveDocument(path)) {
    setPathName(path, true);
    return true;
  }
  pathName_ = previousPath;
  // Only a file this save created goes: one the user picked stays as it was,
  // and so does one another program put there since.
  if (!existed && failedSaveLeft_ && identityAt(path) == failedSaveLeft_)
    ::unlink(QFile::encodeName(path).constData());
  return false;
}

// Device and inode number together identify a file whatever its name. lstat() looks at a symbolic
// link itself, just as unlink() removes the link itself, so the comparison in doSave() is about
// the entry that would go.
std::optional<QrnDoc::FileIdentity> QrnDoc::identityAt(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<unsigned long long>(info.st_dev),
                      static_cast<unsigned long long>(info.st_ino)};
}

void QrnDoc::updateAllViews(int hint) { emit viewsUpdated(hint); }

void QrnDoc::selectItem(BaseWrapper* item) {
  try {
    // Set before the views are told, so a view that reads the selection finds the new item. If the
    // modified check fails, the views get no signal and closeAfterError() takes over.
    selectedItem_ = item;
    updateModifiedFromWorkspace();  // the flag only ever rises here
    updateAllViews(SelectionChanged);
  } catch (const ComError&) {
    app_.closeAfterError();
  }
}

}  // namespace qrn::gui
