/*
 * Runs the program from start-up to exit around one server, one main window and at most one open
 * workspace. initInstance comes first, then the event loop, then exitInstance. New and Open close
 * the current workspace, prepare a new document in a local pointer and hand it to document_ only
 * on success, after which showDocument builds its window and commands. Errors end in postClose,
 * which holds the close back in closeRequested_ until modalSeams_ counts nothing open. Close
 * events of both windows pass through eventFilter, which leads them to closeAllWorkspaces.
 */
#include "gui/app/QrnApp.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QSplashScreen>
#include <QThread>
#include <QWidget>
#include <optional>
#include <utility>

#include "gui/app/AboutDialog.h"
#include "gui/app/MediaCommands.h"
#include "gui/app/OutputCommands.h"
#include "gui/app/SingleInstance.h"
#include "gui/app/SplashPicture.h"
#include "gui/app/ToolsCommands.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/LiteralText.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/WriteFailure.h"
#include "gui/dialogs/NewWorkspaceDialog.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/ChildFrame.h"
#include "gui/frame/ChildFrameCommands.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/panes/QrnRightView.h"
#include "gui/tree/WorkspaceTreeView.h"
#include "platform/ComRuntime.h"
#include "platform/RegistryTrust.h"

namespace qrn::gui {
namespace {

const QString kWorkspaceFilter =
    QStringLiteral("Quarnel Workspace Files (*.qrw)|*.qrw|All Files (*.*)|*.*||");

}  // namespace

// services_ hands out modalSeams_ in place of the given prompter and runner, so it must be
// declared, and therefore built, after modalSeams_.
QrnApp::QrnApp(AppServices services, QString programFolder, QObject* parent)
    : QObject(parent),
      modalSeams_(services.prompter, services.dialogs,
                  [this] {
                    // Both actions are queued, not called: this runs while the code that showed
                    // the last box is still on the stack, and closing or opening a workspace could
                    // delete objects that code still uses.
                    if (closeRequested_) queueRequestedClose();
                    if (!handedOver_.isEmpty())
                      QMetaObject::invokeMethod(this, &QrnApp::openHandedOver, Qt::QueuedConnection);
                  }),
      services_{modalSeams_, modalSeams_, services.help},
      programFolder_(std::move(programFolder)) {}

// reset() clears each pointer before deleting its object, so a call back into this object during
// the teardown meets null and is skipped by the null checks.
QrnApp::~QrnApp() {
  document_.reset();
  mainWindow_.reset();
}

bool QrnApp::initInstance(const QString& fileToOpen) {
  createServer();
  // Only the exact value "1" skips the splash; "0", "true" or an unset variable shows it.
  if (qEnvironmentVariable("QRN_NO_SPLASH") != QStringLiteral("1")) showSplash();

  Profile profile;
  // The list is read before a file is opened, because a file that fails to open is removed from
  // it; reading later would bring the entry back.
  recentFiles_ = RecentFileList(profile.readRecentFiles());

  mainWindow_ = std::make_unique<MainWindow>(services_);
  mainWindow_->setWindowTitle(loadString(IDS_APP_NAME));
  mainWindow_->installEventFilter(this);
  mainWindow_->setRecentFiles(recentFiles_.files());
  wireCommands();

  // No file starts with an empty MDI area; a file that does not open ends start-up.
  if (!fileToOpen.isEmpty() && !openDocumentFile(fileToOpen)) return false;

  // A failure here does not change the result: startupFailed_ records it and the close waits for
  // the event loop, so the window is still shown and true returned.
  loadSettings();
  mainWindow_->show();
  return true;
}

void QrnApp::listenTo(SingleInstance& guard) {
  connect(&guard, &SingleInstance::openRequested, this, [this](const QString& path) {
    // The path joins the queue even when it could open at once, so it never overtakes one that is
    // waiting.
    handedOver_.append(path);
    openHandedOver();
  });
}

void QrnApp::openHandedOver() {
  // Under a box or dialog a file waits; the last of them to close queues this again.
  while (!handedOver_.isEmpty() && !modalSeams_.anyOpen()) openDocumentFile(handedOver_.takeFirst());
}

// Any step may fail: creation, OleRun or the query for IServer. Since server_ was emptied first,
// all three end the same way, with server_ null, and that alone decides whether a refusal is kept.
void QrnApp::createServer() {
  server_.Release();
  takeRegistryRefusal();  // one from before this attempt is not its cause
  CComPtr<IUnknown> unknown;
  if (SUCCEEDED(::CoCreateInstance(CLSID_Server, nullptr, CLSCTX_ALL, IID_IUnknown,
                                   reinterpret_cast<void**>(&unknown))) &&
      SUCCEEDED(OleRun(unknown))) {
    unknown.QueryInterface(&server_);
  }
  // A refused registry file fails every lookup, so it is why the class was not found: the boxes
  // that follow say which file and why.
  serverRefusal_ = server_ ? QString() : QString::fromStdString(takeRegistryRefusal());
}

void QrnApp::showSplash() {
  QSplashScreen splash(splashPicture());
  splash.show();
  // Paints at once: the sleep blocks this thread for a full second, so a paint left to the event
  // loop would come too late.
  splash.repaint();
  QThread::msleep(1000);
  splash.hide();
}

// These handlers stay for the life of the main window; those that need an open workspace are added
// by showDocument and removed by discardDocument.
void QrnApp::wireCommands() {
  MainWindow& window = *mainWindow_;
  window.setCommandHandler(ID_FILE_NEW, [this] { fileNew(); });
  window.setCommandHandler(ID_FILE_OPEN, [this] { fileOpen(); });
  window.setCommandHandler(ID_APP_ABOUT, [this] { appAbout(); });
  window.setCommandHandler(ID_HELP_TOPICS, [this] { help(HELP_CONTEXT_GENERAL); });
  window.setCommandHandler(ID_HELP_FEEDBACK, [this] { help(HELP_CONTEXT_FEEDBACK); });
  registerOptionsCommand(*this, window);
  connect(&window, &MainWindow::filesDropped, this, [this](const QStringList& paths) {
    // One workspace can be open at a time, so of several dropped files only the first is opened.
    if (!paths.isEmpty()) openDocumentFile(paths.first());
  });
  connect(&window, &MainWindow::recentFileChosen, this,
          [this](const QString& path) { openDocumentFile(path); });
}

void QrnApp::closeAfterError(QWidget* owner) { showErrorAndClose(loadString(IDS_ERROR_APP_CLOSE), owner); }

void QrnApp::showErrorAndClose(const QString& text, QWidget* owner) {
  services_.prompter.messageBox(owner ? owner : mainWindow_.get(), text, MB_ICONERROR);
  // By now the box above is no longer counted, so with no dialog beneath it the close is queued at
  // once; otherwise it waits for that dialog.
  postClose();
}

void QrnApp::loadSettings() {
  try {
    Profile profile;
    // Comes before the server check, so this switch is read even when there is no server.
    profile.readWarnAdvancedCmos(settings_);
    checkPointer(server_.p);
    profile.readServerSettings(settings_);
  } catch (const ComError&) {
    // Without a server this is where the program learns it and closes.
    startupFailed_ = true;
    showErrorAndClose(withLine(loadString(IDS_ERROR_APP_CLOSE), serverRefusal()));
  }
}

void QrnApp::saveSettings() {
  Profile profile;
  // Without a server loadSettings never read the server's settings, so write is told whether there
  // is one.
  profile.write(settings_, static_cast<bool>(server_));
  profile.writeRecentFiles(recentFiles_.files());
  if (const std::optional<FileFailure> failure = profile.sync())
    showErrorAndClose(withFailureLine(loadString(IDS_ERROR_APP_CLOSE), failure));
}

// The server is released last: the document closes while it is still held, and saveSettings must
// know whether there was one. A refused close is not heeded here, as the program is ending.
void QrnApp::exitInstance() {
  if (document_) document_->onCloseDocument();
  discardDocument();
  saveSettings();
  server_.Release();
}

void QrnApp::postClose() {
  // Several errors in a row lead to one close: the first sets the flag and later ones return here.
  if (!mainWindow_ || closeRequested_) return;
  closeRequested_ = true;
  // With a box or dialog still open, the last of them to close queues it.
  if (!modalSeams_.anyOpen()) queueRequestedClose();
}

void QrnApp::queueRequestedClose() {
  QMetaObject::invokeMethod(this, &QrnApp::closeAsRequested, Qt::QueuedConnection);
}

void QrnApp::closeAsRequested() {
  // The state may have changed since this was queued. A box opened meanwhile queues the close
  // again when it ends, and a second queued call finds the flag already cleared.
  if (!closeRequested_ || modalSeams_.anyOpen() || !mainWindow_) return;
  // Cleared before close(), which may ask about saving: when that box closes, a flag still set
  // would queue another close even though the user chose Cancel.
  closeRequested_ = false;
  // The user's close: a modified workspace is asked about first; Cancel or a failed save keep the program.
  mainWindow_->close();
}

void QrnApp::addRecentFile(const QString& path) {
  recentFiles_.add(path);
  if (mainWindow_) mainWindow_->setRecentFiles(recentFiles_.files());
}

void QrnApp::removeRecentFile(const QString& path) {
  recentFiles_.remove(path);
  if (mainWindow_) mainWindow_->setRecentFiles(recentFiles_.files());
}

void QrnApp::clearStatusPane() {
  if (mainWindow_) mainWindow_->setStatusPaneText(QStringLiteral("  "));
}

void QrnApp::setStatusMessage(const QString& text) {
  if (mainWindow_) mainWindow_->setMessageText(text);
}

bool QrnApp::setStatusPane(const QString& text, const QColor& color) {
  if (!mainWindow_) return false;
  mainWindow_->setStatusPaneColor(color);
  mainWindow_->setStatusPaneText(text);
  return true;
}

void QrnApp::requestCommandStateUpdate() {
  if (mainWindow_) mainWindow_->requestCommandStateUpdate();
}

QWidget* QrnApp::dialogOwner() const { return mainWindow_.get(); }

// frame_ is a QPointer, so this becomes null by itself once the frame is deleted.
ChildFrame* QrnApp::childFrame() const { return frame_; }

OpenEdits* QrnApp::openEdits() const { return frame_; }

void QrnApp::updateModifiedFromWorkspace() {
  try {
    if (document_) document_->updateModifiedFromWorkspace();
  } catch (const ComError&) {
    closeAfterError();
  }
}

// With nothing open this succeeds at once. Otherwise the document is discarded only after the save
// question and the close have both succeeded; a false from either leaves document_ in place.
bool QrnApp::closeAllWorkspaces() {
  if (!document_) return true;
  if (!document_->saveModified()) return false;
  // After 148 the document stays, without its workspace, until the program has closed.
  if (!document_->onCloseDocument()) return false;
  discardDocument();
  clearStatusPane();
  return true;
}

void QrnApp::discardDocument() {
  // Moving the document out makes document() null at once, while the object lives on to the end of
  // this function, after the views built on it have been deleted.
  std::unique_ptr<QrnDoc> document = std::move(document_);
  if (!document) return;
  if (ChildFrame* frame = frame_) {
    if (auto* window = qobject_cast<QMdiSubWindow*>(frame->parentWidget())) {
      // The frame is a child of the MDI window and goes with it. Switching the attribute off
      // leaves this delete as the only one.
      window->setAttribute(Qt::WA_DeleteOnClose, false);
      delete window;
    } else {
      delete frame;
    }
  }
  if (mainWindow_) {
    mainWindow_->setWindowTitle(loadString(IDS_APP_NAME));
    // The child frame commands were registered with the frame just deleted, so they must not be
    // left callable.
    mainWindow_->clearWorkspaceCommands();
    // The panes' hint goes with them.
    mainWindow_->setMessageText(QString());
  }
}

// Needs document_ set and no other workspace window. The tree is filled last, when the window, its
// title and the commands are in place.
void QrnApp::showDocument() {
  QrnDoc& document = *document_;
  auto* tree = new WorkspaceTreeView(*this, document);
  auto* frame = new ChildFrame(tree, new QrnRightView(*this, document));
  frame_ = frame;
  QMdiSubWindow* window = mainWindow_->addChildFrame(frame);
  // The main window's title follows the workspace window's.
  connect(&document, &QrnDoc::titleChanged, window,
          [window](const QString& title) { window->setWindowTitle(titleLiteral(title)); });
  window->setWindowTitle(titleLiteral(document.title()));
  // Closing the window closes the workspace, asking to save it first.
  window->installEventFilter(this);
  mainWindow_->setWorkspaceCommandHandler(ID_FILE_CLOSE, [this] { closeAllWorkspaces(); });
  mainWindow_->setWorkspaceCommandHandler(ID_FILE_SAVE, [this] {
    // Looks document_ up at the time of the command instead of capturing the document, so a
    // discarded one is not reached.
    if (document_) document_->fileSave();
  });
  mainWindow_->setWorkspaceCommandHandler(ID_FILE_SAVE_AS, [this] {
    if (document_) document_->fileSaveAs();
  });
  registerToolsCommands(*this, *mainWindow_);
  registerChildFrameCommands(*this, *mainWindow_, *frame);
  registerMediaCommands(*this, *mainWindow_);
  registerOutputCommands(*this, *mainWindow_);
  tree->onInitialUpdate();
}

bool QrnApp::openDocumentFile(const QString& path) {
  // The old workspace closes before the new file is tried, so a file that fails to open leaves
  // none open.
  if (!closeAllWorkspaces()) return false;
  auto document = std::make_unique<QrnDoc>(*this, *this, QString());
  if (!document->onOpenDocument(path)) {
    removeRecentFile(path);
    return false;
  }
  document->setPathName(path, true);
  document_ = std::move(document);
  showDocument();
  return true;
}

bool QrnApp::fileNew() {
  if (!closeAllWorkspaces()) return false;
  // Only a created workspace uses up its number.
  const int number = untitledCount_ + 1;
  auto document = std::make_unique<QrnDoc>(*this, *this, QStringLiteral("Untitled%1").arg(number));
  NewWorkspaceDialog dialog(*this, mainWindow_.get());
  if (services_.dialogs.run(dialog) != QDialog::Accepted) return false;
  // Remembered as soon as the dialog is accepted, even if creating the workspace then fails.
  setLastMapFile(dialog.releaseFile());
  if (!document->createWorkspace(dialog.releaseFile(), dialog.mask())) return false;
  untitledCount_ = number;
  document_ = std::move(document);
  showDocument();
  return true;
}

void QrnApp::fileOpen() {
  FileDialogRequest request;
  request.owner = mainWindow_.get();
  request.filter = kWorkspaceFilter;
  request.defaultSuffix = QStringLiteral("qrw");
  request.initialFolder = settings_.workspaceDefaultDir;
  const QString path = services_.prompter.openFile(request);
  // An empty path means no file was chosen; the open workspace has not been touched by then,
  // unlike in fileNew, which closes it before its dialog.
  if (!path.isEmpty()) openDocumentFile(path);
}

void QrnApp::appAbout() {
  try {
    AboutDialog dialog(server_, mainWindow_.get());
    services_.dialogs.run(dialog);
  } catch (const ComError&) {
    closeAfterError();
  }
}

void QrnApp::help(int context) { services_.help.showTopic(context); }

// Watches the main window and the workspace's MDI window. Returning true after ignore() keeps the
// window open, because the window itself never handles the event.
bool QrnApp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close) {
    const bool mainClosing = watched == mainWindow_.get();
    const bool documentClosing = document_ && frame_ && watched == frame_->parentWidget();
    if (documentClosing) {
      // The window goes with its document, once its own close event is over.
      event->ignore();
      QMetaObject::invokeMethod(this, &QrnApp::closeAllWorkspaces, Qt::QueuedConnection);
      return true;
    }
    // After 148 the question has been answered and the workspace is gone: the document stays until exit.
    const bool workspaceLost = document_ && !document_->workspace();
    // The order of the tests matters: closeAllWorkspaces acts, so it may run only for the main
    // window. If the user cancels the save question it returns false and the program stays;
    // otherwise the event goes on and the window closes.
    if (mainClosing && !workspaceLost && !closeAllWorkspaces()) {
      event->ignore();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qrn::gui
