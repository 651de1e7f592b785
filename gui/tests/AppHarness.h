#pragma once
// The application as the program starts it, driven in the test's process:
// started with the fixture's scripted seams, and workspaces written through
// the real server for the open tests.

#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "GuiFixture.h"
#include "gui/app/QrnApp.h"
#include "server/typelib/SubsystemMask.h"
#include "testing/ScopedVariable.h"

namespace gui_test {

// A release's name as a test parameter name (letters and digits only).
std::string paramNameOf(Release release);

class AppFixture : public GuiFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new application (not started yet) on the fixture's seams.
  qrn::gui::QrnApp& makeApp();
  // Makes and starts the application; answers initInstance's result.
  bool start(const QString& fileToOpen = {});
  // The next New's create dialog (its file dialog announced now) browses to `release`, ticks the boxes of
  // `mask` (clearing the others) and is accepted.
  void newFrom(const QString& release, LONG mask);
  // A workspace file made from a release (plain unless told) through the server.
  QString savedWorkspace(const std::string& name = "saved", Release kind = Release::Plain,
                         LONG mask = SUB_SYS_MASK_CMOS);
  // Runs the event loop until queued work (posted closes, deferred deletes) is done.
  static void settle();
  // Ends the application as the program does at exit.
  void finish();

  std::unique_ptr<qrn::gui::QrnApp> app;
  // The boxes and dialogs of the applications made from now on: the scripted
  // ones unless a test sets its own (the real ones, on an X server).
  qrn::gui::Prompter* boxes = &prompter;
  qrn::gui::DialogRunner* dialogRunner = &dialogs;

 private:
  std::optional<fixture::ScopedVariable> noSplash_;
};

}  // namespace gui_test
