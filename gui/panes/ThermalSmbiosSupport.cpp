/*
 * Locates rows by point and reports failures in error boxes owned by the main window.
 */
#include "gui/panes/ThermalSmbiosSupport.h"

#include "gui/app/QrnApp.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/MainWindow.h"
#include "gui/treelist/TreeListView.h"

namespace qrn::gui {

HTREEITEM rowItemAt(const CTreeListCtrl& pane, const QPoint& point) {
  const int row = pane.HitTestRow(point);
  // HitTestRow answers -1 where there is no row.
  return row == -1 ? nullptr : pane.ItemAtRow(row);
}

void showErrorText(QrnApp& app, const QString& text) {
  app.services().prompter.messageBox(app.mainWindow(), text, MB_ICONERROR);
}

void showOperationFailed(QrnApp& app) { showErrorText(app, loadString(IDS_OPERATION_FAILED)); }

void closeAfterError(QrnApp& app) {
  // The message comes before the close request, so the user learns the reason while the main
  // window still exists.
  showErrorText(app, loadString(IDS_ERROR_APP_CLOSE));
  app.postClose();
}

}  // namespace qrn::gui
