/*
 * Takes three pictures, one after the other, and collects the paths of those that were written.
 * The two pane pictures each build a pane inside a temporary host widget, fill it from the open
 * workspace, select a row and open its value editor before the host is grabbed. The fan-control
 * pane first needs a group with settings, found by walking the group tree. A picture whose data is
 * lacking is skipped and the next one is still tried. The SMBIOS step changes the workspace, as it
 * toggles a prompt.
 */
#include "PaneShotsSmbiosFan.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <memory>

#include "gui/app/QrnApp.h"
#include "gui/dialogs/WarningDialog.h"
#include "gui/document/QrnDoc.h"
#include "gui/panes/SMBIOSListView.h"
#include "gui/panes/ThermalManagementView.h"
#include "gui/treelist/TreeListView.h"

namespace qrn::gui::shots {
namespace {

constexpr DWORD kPaneStyle = 0x42D | CTreeListCtrl::WS_TABSTOP | CTreeListCtrl::WS_VISIBLE;
constexpr DWORD kPaneExtendedStyle = 0x8100000;
const QSize kPaneSize(400, 240);

// The host is sized before the pane is created, so that the pane at the origin fills it exactly.
// Columns are set up here, before a caller puts rows in.
template <typename Pane>
Pane* paneIn(QWidget& host, QrnApp& app) {
  host.resize(kPaneSize);
  auto* pane = new Pane(app);
  pane->Create(kPaneStyle, QRect(QPoint(), kPaneSize), &host, 130, kPaneExtendedStyle);
  pane->SetupColumns();
  return pane;
}

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Events are run first so that the grab shows the finished layout. The path is recorded only once
// the file is written.
bool save(QWidget& widget, const QString& path, QStringList& written) {
  settle();
  if (!widget.grab().save(path, "PNG")) return false;
  written.append(path);
  return true;
}

// The first fan-control group below `group` that has settings.
CComPtr<IThermGroup> groupWithSettings(IThermGroup* group) {
  // Searches depth first, testing the group itself before its children. If the root has no
  // settings, its first child has none and no children, and its second child has some, the second
  // child is the answer. `group` must not be null; null comes back when nothing is found.
  VARIANT_BOOL flag = VARIANT_FALSE;
  if (SUCCEEDED(group->get_HasSettings(&flag)) && flag) return group;
  CComPtr<IThermGroupList> children;
  if (FAILED(group->get_HasChildren(&flag)) || !flag || FAILED(group->get_ChildList(&children)) || !children)
    return nullptr;
  CComPtr<IThermGroup> child;
  children->GetFirst(&child);
  VARIANT_BOOL eol = VARIANT_FALSE;
  // Stops at the end of the list, on a null child or when get_EOL() fails. The child is released
  // before GetNext() refills the pointer.
  while (child && SUCCEEDED(children->get_EOL(&eol)) && !eol) {
    if (CComPtr<IThermGroup> found = groupWithSettings(child)) return found;
    child.Release();
    children->GetNext(&child);
  }
  return nullptr;
}

void smbiosShot(QrnApp& app, const QString& folder, QStringList& written) {
  QWidget host;
  auto* pane = paneIn<SMBIOSListView>(host, app);
  if (!pane->ShowStrings(nullptr) || pane->RowCount() < 3) return;
  host.show();
  // TogglePrompt() works on the selection, so row 0 alone is selected for it and is deselected
  // before row 2 is selected for editing. This is why at least three rows are required.
  pane->View()->SetRowSelected(0, true);
  pane->TogglePrompt();
  pane->View()->SetRowSelected(0, false);
  pane->View()->SetRowSelected(2, true);
  pane->BeginCellEdit(pane->ItemAtRow(2), SMBIOSListView::kValueColumn);
  if (auto* edit = qobject_cast<QLineEdit*>(pane->View()->ActiveEditor()))
    edit->setText(QStringLiteral("Rev 2"));
  save(host, QDir(folder).filePath(QStringLiteral("smbios-prompt-edit.png")), written);
}

void fanControlShot(QrnApp& app, const QString& folder, QStringList& written) {
  CComPtr<IWorkspace> workspace = app.document()->workspace();
  CComPtr<ITherm> therm;
  CComPtr<IThermGroup> root;
  if (!workspace || FAILED(workspace->get_Therm(&therm)) || !therm || FAILED(therm->get_DataTree(&root)) ||
      !root)
    return;
  WrapperThermMenuItem group;
  // Detach() passes the pointer on without releasing it, so the reference taken by the search goes
  // along with it into the wrapper.
  group.setNode(groupWithSettings(root).Detach());
  QWidget host;
  auto* pane = paneIn<ThermalManagementView>(host, app);
  if (!pane->ShowGroup(&group) || pane->RowCount() == 0) return;
  host.show();
  // The warning has its own picture; here the edit box opens straight away.
  const int warn = app.settings().warnThermal;
  app.settings().warnThermal = 0;
  pane->View()->SetRowSelected(0, true);
  pane->BeginCellEdit(pane->ItemAtRow(0), ThermalManagementView::kValueColumn);
  app.settings().warnThermal = warn;
  save(host, QDir(folder).filePath(QStringLiteral("fan-control-edit.png")), written);
}

void warningShot(const QString& folder, QStringList& written) {
  WarningDialog dialog(WarningDialog::kThermalId);
  // show() does not wait for an answer as exec() would, so the dialog can be grabbed and closed
  // from here.
  dialog.show();
  save(dialog, QDir(folder).filePath(QStringLiteral("fan-control-warning.png")), written);
  dialog.close();
}

}  // namespace

QStringList savePaneShotsSmbiosFan(QrnApp& app, const QString& folder) {
  QStringList written;
  // fanControlShot() uses the document without testing it and relies on this check.
  if (!app.document()) return written;
  smbiosShot(app, folder, written);
  fanControlShot(app, folder, written);
  warningShot(folder, written);
  settle();
  return written;
}

}  // namespace qrn::gui::shots
