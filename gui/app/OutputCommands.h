#pragma once
// The open workspace's Generate Installation Files and Generate Report
// commands (menu and toolbar).

namespace qrn::gui {

class MainWindow;
class AppContext;

void registerOutputCommands(AppContext& app, MainWindow& mainWindow);

}  // namespace qrn::gui
