/*
 * Runs the two output commands of the open workspace: each builds its dialog on the stack, gives
 * it the current document and runs it through the application's dialog runner, and does nothing
 * without a document.
 */
#include "gui/app/OutputCommands.h"

#include "gui/app/QrnApp.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/ChildFrame.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/output/GenerateInstallFilesDlg.h"
#include "gui/output/GenerateReportDlg.h"
#include "gui/tree/WorkspaceTreeView.h"

namespace qrn::gui {
namespace {

void generateInstallFiles(QrnApp& app) {
  QrnDoc* document = app.document();
  if (!document) return;
  GenerateInstallFilesDlg dialog(app, app.dialogOwner());
  dialog.SetDocument(document);
  const int result = app.services().dialogs.run(dialog);
  bool bioAttempted = false;
  dialog.GetBioAttempted(&bioAttempted);
  // Cancel with bioAttempted false ends here; Cancel with it true goes on to reset the tree, as an
  // accepted dialog does. The document and frame are looked up again below, because the modal
  // dialog ran in between and the earlier pointer may no longer hold.
  if (result != QDialog::Accepted && !bioAttempted) return;
  // The image's modules may have changed what the tree shows: it starts again at its top.
  ChildFrame* frame = app.document() ? app.childFrame() : nullptr;
  if (auto* tree = frame ? qobject_cast<WorkspaceTreeView*>(frame->treeView()) : nullptr) tree->selectRoot();
}

void generateReport(AppContext& app) {
  QrnDoc* document = app.document();
  if (!document) return;
  GenerateReportDlg dialog(app, app.dialogOwner());
  dialog.SetDocument(document);
  app.services().dialogs.run(dialog);
}

}  // namespace

void registerOutputCommands(QrnApp& app, MainWindow& mainWindow) {
  for (int id : {ID_GENERATE_INSTALL_FILES, ID_GENERATE_INSTALL_FILES_TB})
    mainWindow.setWorkspaceCommandHandler(id, [&app] { generateInstallFiles(app); });
  for (int id : {ID_GENERATE_REPORT, ID_GENERATE_REPORT_TB})
    mainWindow.setWorkspaceCommandHandler(id, [&app] { generateReport(app); });
}

}  // namespace qrn::gui
