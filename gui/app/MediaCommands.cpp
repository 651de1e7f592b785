/*
 * Binds the menu and toolbar ids of Generate Media to the same call; the handlers hold app by
 * reference, so it must outlive them.
 */
#include "gui/app/MediaCommands.h"

#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/output/media/GenerateFloppyPropertySheet.h"

namespace qrn::gui {

void registerMediaCommands(AppContext& app, MainWindow& window) {
  for (int command : {ID_GENERATE_MEDIA, ID_GENERATE_MEDIA_TB})
    window.setWorkspaceCommandHandler(command, [&app] { runGenerateMedia(app); });
}

}  // namespace qrn::gui
