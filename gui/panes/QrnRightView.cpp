/*
 * Switches between the list panes as the tree selection changes. An update from the document ends
 * open edits, maps the selected item's type code to a pane, shows that page and then fills it.
 * Commands take the other direction: they go to the pane concerned, and those that change much
 * send a selection update through the document so that the pane shown is refilled. activePane_ is
 * the shared state that page, status hint, tooltip and commands go by.
 */
#include "gui/panes/QrnRightView.h"

#include <QItemSelectionModel>
#include <exception>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"
#include "gui/panes/CMOSListView.h"
#include "gui/panes/FlexListView.h"
#include "gui/panes/MySystemView.h"
#include "gui/panes/PaneTooltip.h"
#include "gui/panes/SMBIOSListView.h"
#include "gui/panes/ThermalManagementView.h"
#include "gui/tree/Wrappers.h"
#include "gui/treelist/TreeListView.h"

namespace qrn::gui {

QrnRightView::QrnRightView(AppContext& app, QrnDoc& document, QWidget* parent)
    : QStackedWidget(parent), app_(app), document_(document) {
  setObjectName(QStringLiteral("RightView"));
  setFocusPolicy(Qt::StrongFocus);
  createPanes();
  // Connected only after the panes exist, because OnUpdate uses every one of them.
  connect(&document_, &QrnDoc::viewsUpdated, this, &QrnRightView::OnUpdate);
}

QrnRightView::~QrnRightView() {
  // With no active pane, shownPane() answers null to anything that asks while the panes are being
  // deleted.
  activePane_ = None;
  disconnect(&document_, nullptr, this, nullptr);
  // The panes go before the tooltip that watches them.
  for (ListPane*& pane : panes_) {
    // Deleting a child widget also takes it off its parent, so the base class does not delete it a
    // second time.
    delete pane;
    pane = nullptr;
  }
}

void QrnRightView::createPanes() {
  setup_ = new CMOSListView(app_, this);
  smbios_ = new SMBIOSListView(app_, this);
  fanControl_ = new ThermalManagementView(app_, this);
  mySystem_ = new MySystemView(app_, this);
  modules_ = new FlexListView(app_, this);
  // The order must match the Pane enum, since a code indexes both this array and the stack.
  // Modules is 4, so it is panes_[4] and page 4; the empty page is added sixth and gets index 5,
  // which is None.
  panes_ = {setup_, smbios_, fanControl_, mySystem_, modules_};
  for (ListPane* pane : panes_) {
    pane->Create(CTreeListCtrl::WS_TABSTOP | kPaneStyle, rect(), this, kPaneControlId, kPaneExtendedStyle);
    addWidget(pane);
    connect(pane->View()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { app_.requestCommandStateUpdate(); });
  }
  auto* empty = new QWidget(this);
  empty->setObjectName(QStringLiteral("NoPane"));
  empty->setAutoFillBackground(true);
  empty->setBackgroundRole(QPalette::Base);
  addWidget(empty);
  setCurrentIndex(None);

  // The tooltip asks for the shown pane through this callback, so it follows page changes without
  // being told of them.
  tooltip_ = new PaneTooltip([this] { return shownPane(); }, this);
  for (ListPane* pane :
       {static_cast<ListPane*>(smbios_), static_cast<ListPane*>(setup_), static_cast<ListPane*>(mySystem_),
        static_cast<ListPane*>(fanControl_), static_cast<ListPane*>(modules_)})
    tooltip_->addTool(pane);
  for (ListPane* pane : panes_) pane->SetTooltip(tooltip_);
  for (ListPane* pane :
       {static_cast<ListPane*>(setup_), static_cast<ListPane*>(smbios_), static_cast<ListPane*>(mySystem_),
        static_cast<ListPane*>(fanControl_), static_cast<ListPane*>(modules_)})
    pane->SetupColumns();
  // Until this is set, ShowPane only records the code and OnUpdate fills nothing.
  initialised_ = true;
}

ListPane* QrnRightView::pane(int code) const {
  // None is 5, one past the last pane, so it answers null like any other code out of range.
  return code >= 0 && code < static_cast<int>(panes_.size()) ? panes_[code] : nullptr;
}

int QrnRightView::paneOfItemType(int type) {
  switch (type) {
    case WRAPPER_MY_SYSTEM_MENU_ITEM:
      return MySystem;
    case WRAPPER_CMOS_MENU_ITEM:
      return Setup;
    case WRAPPER_SMBIOS_MENU_ITEM:
      return Smbios;
    case WRAPPER_FLEX_MENU_ITEM:
      return Modules;
    case WRAPPER_THERM_MENU_ITEM:
      return FanControl;
    default:
      return None;
  }
}

int QrnRightView::hintOfPane(int code) {
  switch (code) {
    case Setup:
      return IDS_DOUBLE_CLICK_DEFAULT;
    case Modules:
      return IDS_RIGHT_CLICK_MODULE;
    // My System and the empty page get this hint too.
    default:
      return IDS_DOUBLE_CLICK_TO_EDIT;
  }
}

void QrnRightView::ShowPane(int code) {
  ListPane* shown = pane(code);
  // A code without a pane is stored as None, so activePane_ stays a valid page index.
  activePane_ = shown ? code : None;
  if (!initialised_) return;
  setCurrentIndex(activePane_);
  if (shown) shown->ClearAnchor();
  app_.setStatusMessage(loadString(hintOfPane(activePane_)));
  app_.requestCommandStateUpdate();
}

void QrnRightView::OnUpdate(int hint) {
  if (hint != QrnDoc::SelectionChanged && hint != QrnDoc::FocusRightView) return;
  // An edit that the selection's change ended is stored in its own row before any pane refills.
  for (ListPane* pane : panes_) pane->EndOpenEdit(RefusedEdit::Close);
  // The view takes the focus first, so it has it even when no item is selected; once a pane is
  // filled, the focus moves on to that pane.
  if (hint == QrnDoc::FocusRightView) setFocus(Qt::OtherFocusReason);
  try {
    BaseWrapper* item = document_.selectedItem();
    // Without an item or a workspace the page shown before stays as it is.
    if (!item || !document_.workspace() || !initialised_) return;
    ShowPane(paneOfItemType(item->type));
    fillPane(item);
    if (hint == QrnDoc::FocusRightView && shownPane()) shownPane()->setFocus(Qt::OtherFocusReason);
  } catch (const ComError&) {
    // The panes report their own failures.
  } catch (const std::exception&) {
    // Nothing else (memory running out) may leave the document's signal: the pane stays as far as it got.
  }
}

// The casts are unchecked and rest on the type code alone, so each code must belong to the wrapper
// class named here. A new code needs a case both here and in paneOfItemType, or its pane would be
// shown without being filled for the item.
void QrnRightView::fillPane(BaseWrapper* item) {
  switch (item->type) {
    case WRAPPER_MY_SYSTEM_MENU_ITEM:
      mySystem_->FillInfo(static_cast<WrapperMySystemMenuItem*>(item));
      break;
    case WRAPPER_CMOS_MENU_ITEM:
      setup_->ShowGroup(static_cast<WrapperCmosMenuItem*>(item));
      break;
    case WRAPPER_SMBIOS_MENU_ITEM:
      smbios_->ShowStrings(item);
      break;
    case WRAPPER_FLEX_MENU_ITEM:
      modules_->ShowModules(item);
      break;
    case WRAPPER_THERM_MENU_ITEM:
      fanControl_->ShowGroup(static_cast<WrapperThermMenuItem*>(item));
      break;
    default:
      break;
  }
}

bool QrnRightView::CanDoCommand(int query) const {
  switch (query) {
    case CanLock:
      return setup_->SelectionAllows(true);
    case CanHide:
      return setup_->SelectionAllows(false);
    case CanEditValue:
      // Each of the three codes names a pane, so shownPane() is not null when its selection is
      // counted. Two selected rows answer false, as does none.
      return (IsActivePane(Setup) || IsActivePane(Smbios) || IsActivePane(FanControl)) &&
             shownPane()->SelectedCount() == 1;
    default:
      return false;
  }
}

// Commands for a single pane do nothing to the rows unless that pane is active, while
// MarkAllReviewed and RestoreAll reach their panes whichever one is shown.
void QrnRightView::DoPaneCommand(int code) {
  bool refresh = false;
  switch (code) {
    case SelectAll:
      if (ListPane* shown = shownPane()) {
        shown->setFocus(Qt::OtherFocusReason);
        shown->SelectAllItems();
      }
      break;
    case Lock:
    case Hide:
      if (IsActivePane(Setup)) setup_->ToggleLockHide(code == Lock);
      break;
    case RestoreSetup:
      if (IsActivePane(Setup)) setup_->RestoreDefaults();
      refresh = true;
      break;
    case MarkAllReviewed:
      setup_->MarkAllReviewed();
      fanControl_->MarkAllReviewed();
      modules_->MarkAllReviewed();
      refresh = true;
      break;
    case ClearLockHide:
      if (IsActivePane(Setup)) setup_->ClearLockHide();
      refresh = true;
      break;
    case Prompt:
      if (IsActivePane(Smbios)) smbios_->TogglePrompt();
      break;
    case EditValue:
      if (!IsActivePane(Modules) && shownPane()) shownPane()->EditSelected();
      break;
    case RestoreModules:
      if (IsActivePane(Modules)) modules_->RestoreDefaults();
      refresh = true;
      break;
    case RestoreFanControl:
      if (IsActivePane(FanControl)) fanControl_->RestoreDefaults();
      refresh = true;
      break;
    case RestoreAll:
      fanControl_->RestoreDefaults();
      modules_->RestoreDefaults();
      setup_->RestoreDefaults();
      refresh = true;
      break;
    default:
      break;
  }
  // OnUpdate answers this hint by ending open edits and filling the selected item's pane again,
  // which brings the new values into the rows.
  if (refresh) document_.updateAllViews(QrnDoc::SelectionChanged);
}

}  // namespace qrn::gui
