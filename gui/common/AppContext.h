#pragma once
// What the windows, panes and dialogs reach of the application: its seams, its
// one server, the user's switches, the window that owns their boxes, the open
// document, the status bar and the main window's command states. It names no
// window class, so the folders below the frame use it. The application is what
// the program hands them; a test may hand a pane or dialog a context of its own.

#include <QString>

#include "gui/common/AppServices.h"
#include "gui/common/OpenEdits.h"
#include "gui/common/Profile.h"
#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

class QColor;
class QWidget;

namespace qrn::gui {

class QrnDoc;

class AppContext {
 public:
  virtual AppServices services() const = 0;
  // The application's own server, with a reference of the caller's; null when there is none.
  virtual CComPtr<IServer> server() const = 0;
  // Why there is no server when a registry file was refused as it was
  // created: the file, why, and what to do; empty otherwise.
  virtual QString serverRefusal() const = 0;
  virtual ProfileSettings& settings() = 0;
  // The main window, which owns the boxes and dialogs; null before it is up.
  virtual QWidget* dialogOwner() const = 0;
  // The open workspace's document, null when none is open.
  virtual QrnDoc* document() const = 0;
  // The cell edits open in the document's window; null while it has no window.
  virtual OpenEdits* openEdits() const = 0;
  virtual void help(int context) = 0;

  // The status bar's message pane; nothing without a main window.
  virtual void setStatusMessage(const QString& text) = 0;
  // Pane 1 of the status bar back to two blanks.
  virtual void clearStatusPane() = 0;
  // Pane 1 of the status bar shows `text` in `color`; false, showing nothing, without a main window.
  virtual bool setStatusPane(const QString& text, const QColor& color) = 0;
  // The main window asks its commands' enablers once the event loop runs again.
  virtual void requestCommandStateUpdate() = 0;
  // After a pane's change: an open, unmodified document's flag rises to RequiresSave.
  virtual void updateModifiedFromWorkspace() = 0;
  // The main window closes as the user's close does (asking to save a modified
  // workspace) once the main loop runs again with no box or dialog open.
  virtual void postClose() = 0;
  // Message 183 over `owner` (the main window when null), then postClose.
  virtual void closeAfterError(QWidget* owner = nullptr) = 0;

 protected:
  ~AppContext() = default;
};

// What the document leaves with the application of the files it opens and saves.
class WorkspaceHistory {
 public:
  virtual void addRecentFile(const QString& path) = 0;
  // The release file the last workspace was created from.
  virtual void setLastMapFile(const QString& file) = 0;

 protected:
  ~WorkspaceHistory() = default;
};

}  // namespace qrn::gui
