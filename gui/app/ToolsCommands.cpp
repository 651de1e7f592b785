/*
 * Ties the Tools menu's command ids to handlers that each build a fresh dialog and run it through
 * the application's dialog runner.
 */
#include "gui/app/ToolsCommands.h"

#include "gui/common/AppContext.h"
#include "gui/dialogs/QrnAppOptionsDlg.h"
#include "gui/dialogs/UpdateBiosFileDlg.h"
#include "gui/dialogs/UpdateWorkspaceDlg.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"

namespace qrn::gui {
namespace {

// The dialog lives on the stack, so it is built anew for each command and destroyed once the
// runner returns; its result code is dropped.
template <typename Dialog>
void runModal(AppContext& app) {
  Dialog dialog(app, app.dialogOwner());
  app.services().dialogs.run(dialog);
}

}  // namespace

void registerOptionsCommand(AppContext& app, MainWindow& window) {
  // The handler keeps a reference to the context, which must outlive it.
  window.setCommandHandler(ID_TOOLS_OPTIONS, [&app] { runModal<QrnAppOptionsDlg>(app); });
}

void registerToolsCommands(AppContext& app, MainWindow& window) {
  window.setWorkspaceCommandHandler(ID_TOOLS_UPDATE_RELEASE, [&app] { runModal<UpdateBiosFileDlg>(app); });
  window.setWorkspaceCommandHandler(ID_TOOLS_COMPONENTS, [&app] { runModal<UpdateWorkspaceDlg>(app); });
}

}  // namespace qrn::gui
