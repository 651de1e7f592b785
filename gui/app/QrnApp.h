#pragma once
// The application: starts the program (the server, the splash, the profile,
// the main window, the command line), holds the one IServer through which
// every window reaches the server, keeps the user's switches and default
// folders, and handles New, Open, About, Help Topics and Send Feedback.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

#include "gui/app/ModalSeams.h"
#include "gui/common/AppContext.h"
#include "gui/common/Profile.h"
#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

namespace qrn::gui {

class ChildFrame;
class MainWindow;
class QrnDoc;
class SingleInstance;

class QrnApp : public QObject, public AppContext, public WorkspaceHistory {
  Q_OBJECT

 public:
  QrnApp(AppServices services, QString programFolder, QObject* parent = nullptr);
  ~QrnApp() override;

  // The steps after the single-instance guard; false when the program must
  // exit (non-zero) after the message of the step that failed.
  bool initInstance(const QString& fileToOpen);
  // A workspace handed over by a second copy opens here; while a box or
  // dialog is open it waits, and opens once the last of them has closed.
  void listenTo(SingleInstance& guard);
  // Saves the settings and lets the server go.
  void exitInstance();
  // A start-up step failed after the window came up (no server): the exit code is non-zero.
  bool startupFailed() const { return startupFailed_; }

  // CoCreateInstance of the registered Server; a failure leaves no server.
  void createServer();
  // Replaces the server; tests hand in one that decorates the registered server.
  void useServer(CComPtr<IServer> server) { server_ = std::move(server); }

  const QString& lastMapFile() const { return lastMapFile_; }
  const QStringList& recentFiles() const { return recentFiles_.files(); }
  void removeRecentFile(const QString& path);

  // Asks to save a modified workspace and closes it; false when the user cancelled.
  bool closeAllWorkspaces();
  // Closes what is open, then opens the workspace; false when nothing opened.
  bool openDocumentFile(const QString& path);
  // Closes what is open, then creates a workspace through the create dialog.
  bool fileNew();
  void fileOpen();
  void appAbout();

  // Null before the main window is up.
  MainWindow* mainWindow() const { return mainWindow_.get(); }
  // The open workspace's window, null when none is open.
  ChildFrame* childFrame() const;

  // AppContext
  AppServices services() const override { return services_; }
  CComPtr<IServer> server() const override { return server_; }
  QString serverRefusal() const override { return serverRefusal_; }
  ProfileSettings& settings() override { return settings_; }
  QWidget* dialogOwner() const override;
  QrnDoc* document() const override { return document_.get(); }
  OpenEdits* openEdits() const override;
  void help(int context) override;
  void setStatusMessage(const QString& text) override;
  void clearStatusPane() override;
  bool setStatusPane(const QString& text, const QColor& color) override;
  void requestCommandStateUpdate() override;
  void updateModifiedFromWorkspace() override;
  void postClose() override;
  void closeAfterError(QWidget* owner = nullptr) override;

  // WorkspaceHistory
  void addRecentFile(const QString& path) override;
  void setLastMapFile(const QString& file) override { lastMapFile_ = file; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadSettings();
  void saveSettings();
  // `text` over the main window, then postClose.
  void showErrorAndClose(const QString& text, QWidget* owner = nullptr);
  void showSplash();
  void wireCommands();
  // Puts the document's window into the main window (the document stays ours).
  void showDocument();
  void discardDocument();
  // A close asked for after an error runs from the main loop, once no box or dialog is open.
  void queueRequestedClose();
  void closeAsRequested();
  // Opens the handed-over files in the order they came, unless a box or dialog is open.
  void openHandedOver();

  // Every box and dialog goes through these, so a close after an error knows when none is open.
  ModalSeams modalSeams_;
  AppServices services_;
  QString programFolder_;
  QString lastMapFile_;
  int untitledCount_ = 0;
  bool closeRequested_ = false;
  bool startupFailed_ = false;
  QStringList handedOver_;
  CComPtr<IServer> server_;
  QString serverRefusal_;
  ProfileSettings settings_;
  RecentFileList recentFiles_;
  std::unique_ptr<MainWindow> mainWindow_;
  std::unique_ptr<QrnDoc> document_;
  QPointer<ChildFrame> frame_;
};

}  // namespace qrn::gui
