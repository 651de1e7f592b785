#pragma once
// Generate Media (menu 32808, toolbar 32822) as a command of the open workspace.

namespace qrn::gui {

class MainWindow;
class AppContext;

void registerMediaCommands(AppContext& app, MainWindow& window);

}  // namespace qrn::gui
