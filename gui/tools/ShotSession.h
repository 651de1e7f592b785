#pragma once
// The GUI's screenshot session: the real application, with the real server
// and engine registered in a registry file of its own, opens a workspace
// made from the sample release; each shot drives the widgets as a user would
// and saves PNG files into the output folder. Boxes are answered OK, and a
// modal dialog is saved as a picture of its own before it is accepted.
//
// A pane adds its shots with a function that appends to the shot list (see
// SetupShots.cpp) and one line in main (PaneShots.cpp).

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/QrnApp.h"
#include "gui/common/DialogRunner.h"
#include "gui/common/HelpLauncher.h"
#include "gui/common/Prompter.h"

class QTreeWidgetItem;

namespace qrn::gui {
class QrnRightView;
class WorkspaceTreeView;
}  // namespace qrn::gui

namespace shots {

class ShotSession;
using Shot = std::function<void(ShotSession&)>;
using ShotList = std::vector<std::pair<std::string, Shot>>;

class ShotSession {
 public:
  ShotSession();
  ~ShotSession();

  // Registers server and engine, writes the sample release and its workspace into a
  // temporary folder and starts the application on it; false with a message on stderr.
  bool start(const QString& outputFolder);
  void finish();

  qrn::gui::QrnApp& app() { return *app_; }
  // Where the pictures go.
  const QString& outputFolder() const { return output_; }
  qrn::gui::QrnRightView& rightView();
  qrn::gui::WorkspaceTreeView& tree();
  IWorkspace* workspace();
  // Selects the first tree item of a wrapper type that `accept` takes; false when none.
  bool select(int wrapperType, const std::function<bool(QTreeWidgetItem*)>& accept = {});

  // Lets pending events, paints and queued work run (about `ms` milliseconds).
  static void settle(int ms = 100);
  // The main window as it is drawn now.
  void saveWindow(const QString& name);
  // A widget alone (a dialog, a popup).
  void saveWidget(QWidget& widget, const QString& name);
  // The screen's area that holds the main window and every visible popup or tooltip.
  void saveScreen(const QString& name);

  // The next modal dialog is shown, saved under this name, then `script` runs (accepting when empty).
  void onNextDialog(const QString& name, std::function<void(QDialog&)> script = {});

 private:
  class Prompter;
  class Dialogs;
  class Help;

  QString output_;
  QString folder_;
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
