#pragma once
// The main window: MDI area, menus, toolbar and status bar. Every command is
// a QAction found by its command id; a command stays disabled until some code
// handles it (setCommandHandler), so commands of parts not built yet are grey.
// A handled command may also have an enabler that says whether it can run
// now; the enablers are asked when a menu opens, at once before a shortcut
// is matched, and once (coalesced) after other input, focus, clipboard and
// selection changes; there is no periodic timer.

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "gui/common/AppServices.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace qrn::gui {

class ChildFrame;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(AppServices services, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The action of a command id (menu entry, toolbar button or accelerator); null for an unknown id.
  QAction* action(int commandId) const;
  // Connects the command and enables it; an empty handler disables it again.
  void setCommandHandler(int commandId, std::function<void()> handler);
  // Whether a workspace command first ends the cell edit open in a workspace
  // window, so that it works on what the cells show (a refused value stops it),
  // or works on that edit itself.
  enum class OpenEdit { Ends, Stays };
  // A command of the open workspace: its handler (and enabler) goes again
  // with clearWorkspaceCommands, which gives back the handler it replaced.
  void setWorkspaceCommandHandler(int commandId, std::function<void()> handler,
                                  std::function<bool()> enabler = {}, OpenEdit openEdit = OpenEdit::Ends);
  void clearWorkspaceCommands();
  // The command is enabled only while it is handled and `enabler` answers true;
  // an empty enabler leaves it to the handler alone.
  void setCommandEnabler(int commandId, std::function<bool()> enabler);
  // Asks every enabler now.
  void updateCommandStates();
  // Asks them once the event loop runs again; many requests make one update.
  void requestCommandStateUpdate();

  QMdiArea* mdiArea() const { return mdiArea_; }
  // Shows a workspace window maximised in the MDI area (it takes ownership). Its title is the
  // document's; the main window's follows it as the framework's: "<application> - [<document>]"
  // while the workspace window is maximised, "<application> - <document>" otherwise.
  QMdiSubWindow* addChildFrame(ChildFrame* frame);
  // The active workspace window, null when there is none.
  ChildFrame* activeChildFrame() const;
  // Ends and stores the cell edits open in the workspace windows; false when a value was refused.
  bool endOpenEdits() const;
  QToolBar* toolBar() const { return toolBar_; }
  QMenu* menu(const QString& title) const;

  // Pane 1 of the status bar (79 blanks wide).
  QLabel* statusPane() const { return statusPane_; }
  void setStatusPaneText(const QString& text);
  void setStatusPaneColor(const QColor& color);
  // The message pane: command prompts and hint texts.
  void setMessageText(const QString& text);

  // The File menu's recent files, most recent first (at most ten shown).
  void setRecentFiles(const QStringList& files);

 signals:
  void filesDropped(const QStringList& paths);
  void recentFileChosen(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void setupUi();
  QAction* addCommand(int commandId);
  void addCommands(QMenu* menu, std::initializer_list<int> commandIds);
  void setupMenus();
  void setupToolBar();
  void setupStatusBar();
  void setupAccelerators();
  void setupFrameCommands();
  // Commands that act on the active workspace window follow its presence.
  void updateChildFrameCommands();
  void showTitleOf(QMdiSubWindow* window);
  void giveUpOurKeys(QMdiSubWindow* window) const;
  void applyCommandState(int commandId);

  AppServices services_;
  std::map<int, QAction*> actions_;
  std::map<int, std::function<void()>> handlers_;
  std::map<int, std::function<bool()>> enablers_;
  std::vector<int> workspaceCommands_;
  // The handlers that the open workspace's commands replaced.
  std::map<int, std::function<void()>> replacedHandlers_;
  bool stateUpdatePending_ = false;
  QMdiArea* mdiArea_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QLabel* statusPane_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QAction* recentSeparator_ = nullptr;
};

}  // namespace qrn::gui
