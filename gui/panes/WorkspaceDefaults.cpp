#include "gui/panes/WorkspaceDefaults.h"

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"

namespace qrn::gui {
namespace {

// Runs `work` on the open workspace; a raised failure shows 192. Whatever the
// command changed, also before a failure, makes the document modified.
template <typename Work>
void onWorkspace(AppContext& app, Work work) {
  QrnDoc* document = app.document();
  if (!document) return;
  try {
    CComPtr<IWorkspace> workspace = document->workspace();
    if (!workspace) return;
    work(*workspace);
  } catch (const ComError&) {
    app.services().prompter.messageBox(app.dialogOwner(), loadString(IDS_OPERATION_FAILED), MB_ICONERROR);
  }
  app.updateModifiedFromWorkspace();
}

// The component's object, called directly: none when the workspace refuses it or
// hands out nothing. With `refusalOnly` any other failure is raised.
template <typename Node, typename Getter>
CComPtr<Node> component(IWorkspace& workspace, Getter getter, bool refusalOnly) {
  CComPtr<Node> node;
  const HRESULT hr = (workspace.*getter)(&node);
  if (FAILED(hr)) {
    if (refusalOnly && hr != E_ACCESSDENIED) throw ComError(hr);
    return nullptr;
  }
  return node;
}

}  // namespace

void restoreSetupDefaults(AppContext& app) {
  onWorkspace(app, [](IWorkspace& workspace) {
    if (auto cmos = component<ICmos>(workspace, &IWorkspace::get_Cmos, false))
      check(cmos->RestoreTavixDefaults());
  });
}

void markSetupReviewed(AppContext& app) {
  onWorkspace(app, [](IWorkspace& workspace) {
    if (auto cmos = component<ICmos>(workspace, &IWorkspace::get_Cmos, true))
      check(cmos->ClearAllReviewFlags());
  });
}

void clearSetupLockHide(AppContext& app) {
  onWorkspace(app, [](IWorkspace& workspace) {
    if (auto cmos = component<ICmos>(workspace, &IWorkspace::get_Cmos, true))
      check(cmos->ClearLockHideSettings());
  });
}

void restoreFanControlDefaults(AppContext& app) {
  onWorkspace(app, [](IWorkspace& workspace) {
    if (auto therm = component<ITherm>(workspace, &IWorkspace::get_Therm, false))
      check(therm->RestoreTavixDefaults());
  });
}

// The workspace marks its own fan-control settings; without the component it
// answers E_FAIL, so the component is asked for first.
void markFanControlReviewed(AppContext& app) {
  onWorkspace(app, [](IWorkspace& workspace) {
    if (component<ITherm>(workspace, &IWorkspace::get_Therm, true)) check(workspace.MarkThermalReviewed());
  });
}

void restoreModuleDefaults(AppContext& app) {
  onWorkspace(app, [](IWorkspace& workspace) {
    if (auto flex = component<IFlex>(workspace, &IWorkspace::get_Flex, false))
      check(flex->RestoreTavixDefaults());
  });
}

void markModulesReviewed(AppContext& app) {
  onWorkspace(app, [](IWorkspace& workspace) {
    VARIANT_BOOL available = VARIANT_FALSE;
    check(workspace.IsFlexAvailable(&available));
    if (!available) return;
    if (auto flex = component<IFlex>(workspace, &IWorkspace::get_Flex, true))
      check(flex->ClearAllReviewFlags());
  });
}

}  // namespace qrn::gui
