#include "gui/common/DialogRunner.h"

#include <QDialog>

namespace qrn::gui {

int QtDialogRunner::run(QDialog& dialog) { return dialog.exec(); }

}  // namespace qrn::gui
