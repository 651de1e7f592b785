/*
 * Runs the whole application inside a test and takes it down again. makeApp ends an earlier
 * application before building the next, and finish shuts it down and drains its events. newFrom
 * only queues answers, so it is called before the command that opens the dialogs. savedWorkspace
 * needs no application, as it talks to the server directly.
 */
#include "AppHarness.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <cctype>
#include <cstdlib>

#include "gui/common/ComHelpers.h"
#include "gui/dialogs/ComponentBoxes.h"
#include "gui/dialogs/NewWorkspaceDialog.h"
#include "gui/document/QrnDoc.h"
#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {

std::string paramNameOf(Release release) {
  std::string name;
  // A name such as "A-1.2" gives "A12". The cast matters because isalnum is undefined for negative
  // char values.
  for (const char* c = releaseName(release); *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

void AppFixture::SetUp() {
  GuiFixture::SetUp();
  noSplash_.emplace("QRN_NO_SPLASH", "1");
}

void AppFixture::TearDown() {
  // The application goes first because it uses the base fixture's prompter and dialogs.
  finish();
  noSplash_.reset();
  GuiFixture::TearDown();
}

qrn::gui::QrnApp& AppFixture::makeApp() {
  finish();
  app = std::make_unique<qrn::gui::QrnApp>(qrn::gui::AppServices{*boxes, *dialogRunner, help}, QString());
  return *app;
}

bool AppFixture::start(const QString& fileToOpen) { return makeApp().initInstance(fileToOpen); }

void AppFixture::newFrom(const QString& release, LONG mask) {
  using qrn::gui::ComponentBoxes;
  using qrn::gui::NewWorkspaceDialog;
  prompter.expectOpenFile(release);
  dialogs.expectDialog(QStringLiteral("qrn::gui::NewWorkspaceDialog"), [mask](QDialog& dialog) {
    // The click asks for a file, which the expectation queued above answers.
    dialog.findChild<QPushButton*>(QString::number(NewWorkspaceDialog::kBrowseId))->click();
    const std::pair<int, LONG> boxes[] = {{ComponentBoxes::kSetupId, SUB_SYS_MASK_CMOS},
                                          {ComponentBoxes::kSmbiosId, SUB_SYS_MASK_SMBIOS},
                                          {ComponentBoxes::kFanControlId, SUB_SYS_MASK_ENVCTL},
                                          {ComponentBoxes::kModulesId, SUB_SYS_MASK_FLEX}};
    // Each box is set either way, so the dialog's initial ticks do not matter.
    for (const auto& [id, bit] : boxes)
      dialog.findChild<QCheckBox*>(QString::number(id))->setChecked((mask & bit) != 0);
    dialog.accept();
    return dialog.result();
  });
}

QString AppFixture::savedWorkspace(const std::string& name, Release kind, LONG mask) {
  const QString releaseFile = release(kind, name);
  const QString path = qstr(folder() / (name + ".qrw"));
  CComPtr<IServer> server;
  // ASSERT_TRUE needs a function returning void, so a failure is recorded here and the path is
  // still returned.
  EXPECT_TRUE(SUCCEEDED(server.CoCreateInstance(CLSID_Server)));
  if (!server) return path;
  CComPtr<IWorkspace> workspace;
  EXPECT_TRUE(SUCCEEDED(server->NewWorkspace(mask, qrn::gui::toBstr(releaseFile), &workspace)));
  EXPECT_TRUE(SUCCEEDED(server->SaveWorkspace(workspace, qrn::gui::toBstr(path))));
  EXPECT_TRUE(SUCCEEDED(server->CloseWorkspace(workspace)));
  return path;
}

void AppFixture::settle() {
  // Handling one event can queue another, hence several rounds. Deferred deletes are sent
  // explicitly because processEvents may leave them waiting.
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

void AppFixture::finish() {
  if (!app) return;
  app->exitInstance();
  // Queued events may still refer to the application, so they run before it is destroyed; the
  // second call handles what its destructor queued.
  settle();
  app.reset();
  settle();
}

}  // namespace gui_test
