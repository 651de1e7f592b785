#include "tools/PaneShotsModules.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "gui/app/QrnApp.h"
#include "gui/common/ComHelpers.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/MainWindow.h"
#include "gui/panes/FlexListView.h"
#include "gui/treelist/TreeListView.h"

namespace gui_shots {
namespace {

using namespace qrn::gui;

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The pane, status bar pane 1 under it, and optionally a popup drawn where it opened.
QPixmap composed(FlexListView& pane, QLabel& status, QWidget* popup = nullptr) {
  settle();
  const QPixmap paneShot = pane.grab();
  status.adjustSize();
  const QPixmap statusShot = status.grab();
  QPixmap shot(paneShot.width(), paneShot.height() + statusShot.height() + 4);
  shot.fill(pane.palette().color(QPalette::Window));
  QPainter painter(&shot);
  painter.drawPixmap(0, 0, paneShot);
  painter.drawPixmap(2, paneShot.height() + 2, statusShot);
  if (popup) painter.drawPixmap(pane.mapFromGlobal(popup->pos()), popup->grab());
  return shot;
}

// The out module with the largest effect on the space left, or none.
CComPtr<IFlexModule> largestOutModule(IFlex& flex) {
  CComPtr<IFlexModuleList> list;
  if (FAILED(flex.get_OptionalModuleList(&list)) || !list) return {};
  CComPtr<IFlexModule> best, each;
  LONG bestLeft = 0;
  LONG before = 0;
  flex.get_SizeRemaining(&before);
  for (list->GetFirst(&each); each; each.Release(), list->GetNext(&each)) {
    VARIANT_BOOL in = VARIANT_TRUE, locked = VARIANT_TRUE;
    each->get_InUpdate(&in);
    each->get_InUpdateLocked(&locked);
    if (in || locked || FAILED(each->put_InUpdate(VARIANT_TRUE))) continue;
    LONG left = 0;
    flex.get_SizeRemaining(&left);
    each->put_InUpdate(VARIANT_FALSE);
    if (!best || left < bestLeft) {
      best = each;
      bestLeft = left;
    }
  }
  return best;
}

}  // namespace

QStringList saveModulesPaneShots(QrnApp& app, const QString& folder) {
  QStringList written;
  MainWindow* window = app.mainWindow();
  CComPtr<IFlex> flex;
  if (!window || !app.document() || !app.document()->workspace() ||
      FAILED(app.document()->workspace()->get_Flex(&flex)) || !flex)
    return written;
  QDir().mkpath(folder);
  const auto save = [&](const QPixmap& shot, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    if (shot.save(path)) written << path;
  };

  FlexListView pane(app);
  pane.Create(CTreeListCtrl::WS_TABSTOP | 0x42D, QRect(0, 0, 420, 260), nullptr, 130, 0x8100000);
  pane.SetupColumns();
  pane.show();
  if (!pane.ShowModules(nullptr)) return written;
  QLabel& status = *window->statusPane();
  save(composed(pane, status), QStringLiteral("modules-space-black.png"));

  if (CComPtr<IFlexModule> big = largestOutModule(*flex)) {
    VARIANT_BOOL wasDirty = VARIANT_FALSE;
    flex->get_IsDirty(&wasDirty);
    if (SUCCEEDED(big->put_InUpdate(VARIANT_TRUE))) {
      pane.ShowModules(nullptr);
      save(composed(pane, status), QStringLiteral("modules-space-red.png"));
      big->put_InUpdate(VARIANT_FALSE);
      flex->put_IsDirty(wasDirty);
      pane.ShowModules(nullptr);
    }
  }

  if (pane.RowCount() > 0) {
    const QRect rect = pane.GetItemRect(pane.ItemAtRow(0), 2);
    const QPoint point = pane.View()->viewport()->mapFrom(&pane, rect.center());
    pane.SelectCaret(pane.ItemAtRow(0));
    QMenu menu(&pane);
    for (const PaneMenuEntry& entry : pane.BuildContextMenu(point)) {
      QAction* action = menu.addAction(entry.text);
      action->setEnabled(entry.enabled);
      action->setCheckable(entry.checked);
      action->setChecked(entry.checked);
    }
    menu.popup(pane.View()->viewport()->mapToGlobal(point));
    settle();
    save(composed(pane, status, &menu), QStringLiteral("modules-context-menu.png"));
    menu.close();
  }
  return written;
}

}  // namespace gui_shots
