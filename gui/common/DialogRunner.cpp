/*
 * Runs a dialog's modal loop with a FocusReturn held around it, so focus is restored after exec
 * returns.
 */
#include "gui/common/DialogRunner.h"

#include <QDialog>

#include "gui/common/FocusReturn.h"

namespace qrn::gui {

int QtDialogRunner::run(QDialog& dialog) {
  const FocusReturn focus(dialog.parentWidget());
  return dialog.exec();
}

}  // namespace qrn::gui
