#pragma once
// The Tools menu's dialogs: Options belongs to the application, the release
// update and the components dialog to the open workspace.

namespace qrn::gui {

class MainWindow;
class AppContext;

// Options (32781), once with the main window.
void registerOptionsCommand(AppContext& app, MainWindow& window);
// Update to a different BIOS file (32800) and Add/Remove Components (32798), per open workspace.
void registerToolsCommands(AppContext& app, MainWindow& window);

}  // namespace qrn::gui
