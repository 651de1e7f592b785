#pragma once
// The open workspace's Generate Installation Files and Generate Report
// commands (menu and toolbar).

namespace qrn::gui {

class MainWindow;
class QrnApp;

void registerOutputCommands(QrnApp& app, MainWindow& mainWindow);

}  // namespace qrn::gui
