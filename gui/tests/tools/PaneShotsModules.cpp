/*
 * Builds a modules pane of its own over the open workspace and saves up to three pictures of it,
 * each stacked on the main window's status text. The workspace is really changed for the second
 * picture: the module states and the dirty flag are recorded first, every module is put in, and
 * afterwards the states are restored, then the flag. The pane does not follow such changes by
 * itself here, so ShowModules() is called after each one and before the next picture. The context
 * menu comes last, over the restored list.
 */
#include "tools/PaneShotsModules.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <vector>

#include "gui/app/QrnApp.h"
#include "gui/common/ComHelpers.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/MainWindow.h"
#include "gui/panes/FlexListView.h"
#include "gui/treelist/TreeListView.h"

namespace gui_shots {
namespace {

using namespace qrn::gui;

// Handling one event can post others, such as a layout that asks for a repaint, so a few rounds
// are run before anything is grabbed.
void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The pane, status bar pane 1 under it, and optionally a popup drawn where it opened.
QPixmap composed(FlexListView& pane, QLabel& status, QWidget* popup = nullptr) {
  settle();
  const QPixmap paneShot = pane.grab();
  status.adjustSize();
  const QPixmap statusShot = status.grab();
  // The 4 extra pixels leave a gap of 2 above and 2 below the status picture. With a pane 260 high
  // and a status text 20 high, the picture is 284 high and the text starts at 262.
  QPixmap shot(paneShot.width(), paneShot.height() + statusShot.height() + 4);
  shot.fill(pane.palette().color(QPalette::Window));
  QPainter painter(&shot);
  painter.drawPixmap(0, 0, paneShot);
  painter.drawPixmap(2, paneShot.height() + 2, statusShot);
  // The popup is a window with a global position. The pane is drawn at (0, 0), so pane coordinates
  // are also picture coordinates; whatever reaches past the picture's edge is cut off.
  if (popup) painter.drawPixmap(pane.mapFromGlobal(popup->pos()), popup->grab());
  return shot;
}

struct ModuleState {
  CComPtr<IFlexModule> module;
  bool inUpdate;
};

// Answers an empty vector when the module list cannot be had. Each entry keeps its own reference
// to the module, so releasing `each` in the loop does not drop it.
std::vector<ModuleState> moduleStates(IFlex& flex) {
  std::vector<ModuleState> states;
  CComPtr<IFlexModuleList> list;
  if (FAILED(flex.get_OptionalModuleList(&list)) || !list) return states;
  CComPtr<IFlexModule> each;
  // `each` is released before GetNext() writes a new pointer into it, as otherwise the old
  // reference would leak. The loop ends when a call leaves it null.
  for (list->GetFirst(&each); each; each.Release(), list->GetNext(&each)) {
    VARIANT_BOOL in = VARIANT_FALSE;
    each->get_InUpdate(&in);
    states.push_back({each, in != VARIANT_FALSE});
  }
  return states;
}

// Takes out first what must go out (which takes out what requires it), then
// puts in what must go in (which puts in what it requires).
void restoreStates(const std::vector<ModuleState>& states) {
  for (bool in : {false, true})
    for (const ModuleState& state : states)
      if (state.inUpdate == in) state.module->put_InUpdate(in ? VARIANT_TRUE : VARIANT_FALSE);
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
  // Only pictures that were really written enter the list, so a failed save shows up as a missing
  // name.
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

  // Every module that may go in put in, so that the space left is negative; then back as it was.
  const std::vector<ModuleState> states = moduleStates(*flex);
  // Read before any module is switched and put back after restoreStates(), since the restoring
  // calls are edits as well.
  VARIANT_BOOL wasDirty = VARIANT_FALSE;
  flex->get_IsDirty(&wasDirty);
  // This tests the recorded state, not the present one, so a module already pulled in by an
  // earlier one is simply put in again.
  for (const ModuleState& state : states)
    if (!state.inUpdate) state.module->put_InUpdate(VARIANT_TRUE);
  pane.ShowModules(nullptr);
  save(composed(pane, status), QStringLiteral("modules-space-red.png"));
  restoreStates(states);
  flex->put_IsDirty(wasDirty);
  pane.ShowModules(nullptr);

  if (pane.RowCount() > 0) {
    // The menu is asked for at the centre of the first row's cell in column 2. The rectangle is in
    // pane coordinates, while the menu's point and the later mapping to the screen are relative to
    // the viewport.
    const QRect rect = pane.GetItemRect(pane.ItemAtRow(0), 2);
    const QPoint point = pane.View()->viewport()->mapFrom(&pane, rect.center());
    pane.SelectCaret(pane.ItemAtRow(0));
    QMenu menu(&pane);
    for (const PaneMenuEntry& entry : pane.BuildContextMenu(point)) {
      QAction* action = menu.addAction(entry.text);
      action->setEnabled(entry.enabled);
      // Only ticked entries become checkable, so the others show no empty check box.
      action->setCheckable(entry.checked);
      action->setChecked(entry.checked);
    }
    // popup() returns at once, where exec() would wait for a choice, so the open menu can be
    // grabbed.
    menu.popup(pane.View()->viewport()->mapToGlobal(point));
    settle();
    save(composed(pane, status, &menu), QStringLiteral("modules-context-menu.png"));
    menu.close();
  }
  return written;
}

}  // namespace gui_shots
