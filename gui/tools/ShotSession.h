#pragma once
// The GUI's screenshot session: the real application, with the real server
// and engine registered in a registry file of its own, starts on a workspace
// made from the sample release (or on no document); each shot drives the
// widgets as a user would and saves PNG files into the output folder. The
// registry, profile, runtime and home folders are temporary, so the user's
// own are never touched.
//
// Boxes are answered as the options say; file dialogs take the files given
// to answerFileDialogs in turn. Each modal dialog is taken by the next
// onNextDialog entry: shown, saved under its name, then driven by its script
// (accepted when there is none). Anything unexpected counts as a failure.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/QrnApp.h"
#include "server/typelib/SubsystemMask.h"

class QTreeWidgetItem;

namespace qrn::gui {
class QrnRightView;
class WorkspaceTreeView;
}  // namespace qrn::gui

namespace shots {

class ShotSession;
using Shot = std::function<void(ShotSession&)>;
using ShotList = std::vector<std::pair<std::string, Shot>>;

enum class BoxAnswer {
  Accept,   // Yes, else OK
  Decline,  // No, else Cancel
  Fail,     // no box may come up: Cancel, counted as a failure
};

struct SessionOptions {
  // Start on the sample workspace, or with no document open.
  bool openWorkspace = true;
  // The components of the sample workspace.
  LONG subsystems = SUB_SYS_MASK_OFFERED;
  BoxAnswer boxes = BoxAnswer::Accept;
};

class ShotSession {
 public:
  explicit ShotSession(SessionOptions options = {});
  ~ShotSession();

  // Points the registry, profile, runtime and home folders at the program's temporary
  // folder; called before the QApplication is made, and again by start.
  static bool prepareProcess();

  // Registers server and engine, writes the sample release and its workspace into a
  // temporary folder and starts the application; false with a message on stderr.
  bool start(const QString& outputFolder);
  void finish();

  qrn::gui::QrnApp& app() { return *app_; }
  // Where the pictures go, and the session's own temporary folder.
  const QString& outputFolder() const { return output_; }
  const QString& folder() const { return folder_; }
  QString sampleRelease() const;
  QString sampleWorkspace() const;
  qrn::gui::QrnRightView& rightView();
  qrn::gui::WorkspaceTreeView& tree();
  IWorkspace* workspace();
  // Selects the first tree item of a wrapper type that `accept` takes; false when none.
  bool select(int wrapperType, const std::function<bool(QTreeWidgetItem*)>& accept = {});

  // A value under the product's key of the machine's registry (the session's own file).
  bool setProductValue(const char16_t* name, const QString& value);
  // The next file dialogs answer these, in turn; then they are cancelled.
  void answerFileDialogs(const QStringList& files);

  // Lets pending events, paints and queued work run (about `ms` milliseconds).
  static void settle(int ms = 100);
  // The main window as it is drawn now.
  void saveWindow(const QString& name);
  // A widget alone (a dialog, a popup).
  void saveWidget(QWidget& widget, const QString& name);
  // The screen's area that holds the main window and every visible popup or tooltip.
  void saveScreen(const QString& name);

  // The next modal dialog is shown, saved under this name (unless it is empty), then
  // `script` runs (accepting when empty).
  void onNextDialog(const QString& name, std::function<void(QDialog&)> script = {});

  // A shot that did not come out; the program then ends with a failure.
  void fail(const QString& what);
  int failures() const { return failures_; }

 private:
  class Prompter;
  class Dialogs;
  class Help;

  bool makeSampleWorkspace();
  void savePixmap(const QPixmap& picture, const QString& name);

  SessionOptions options_;
  QString output_;
  QString folder_;
  int failures_ = 0;
  std::unique_ptr<Prompter> prompter_;
  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<Help> help_;
  std::unique_ptr<qrn::gui::QrnApp> app_;
};

// Every pane's shots, in order.
void addSetupShots(ShotList& shots);
void addSmbiosFanShots(ShotList& shots);
void addModulesShots(ShotList& shots);

}  // namespace shots
