#include "gui/logo/LogoEditor.h"

#include "gui/common/AppContext.h"
#include "gui/common/DialogRunner.h"
#include "gui/logo/SplashDlg.h"

namespace qrn::gui {

int runLogoEditor(AppContext& app, IFlexLogoModule* module, QWidget* /*owner*/) {
  // Without a parent, as the pane always opened it: the editor sizes itself to its frame.
  SplashDlg editor(app);
  editor.ResetState();
  editor.SetLogoModule(module);
  return app.services().dialogs.run(editor);
}

}  // namespace qrn::gui
