/*
 * Shows the workspace's optional modules as rows and writes the user's changes back to them.
 * FillModules makes the wrappers and ShowModules turns them into rows whose item data points at
 * them, so rows_ must outlive the items. A right click goes through BuildContextMenu, which
 * remembers the module and its entries, and RunContextCommand, which uses them up and then
 * rebuilds the rows. Putting a module in or out passes through ChangeModule, which can ask the
 * user and take the change back. The helpers raise ComError on a failed call, and the menu steps
 * and ShowModules turn it into an error box.
 */
#include "gui/panes/FlexListView.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"
#include "gui/logo/LogoEditor.h"
#include "gui/panes/FlexPaneTexts.h"
#include "gui/panes/WorkspaceDefaults.h"
#include "gui/treelist/TreeListView.h"

namespace qrn::gui {
namespace {

// Image indexes in the order moduleStateStrip draws them: the check mark from x 0, the blank from
// x 16.
constexpr int kCheckImage = 0;
constexpr int kBlankImage = 1;
constexpr int kInUpdateColumn = 1;
constexpr int kModuleColumn = 2;
constexpr int kStatusColumn = 3;

// Bitmap 199: a check mark and a blank, 16 pixels each, on the mask colour.
QImage moduleStateStrip() {
  const QColor mask(0, 128, 128);
  QImage strip(32, 16, QImage::Format_RGB32);
  strip.fill(mask);
  QPainter painter(&strip);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawPolyline(QPolygon({QPoint(3, 8), QPoint(6, 11), QPoint(12, 4)}));
  return strip;
}

// Null without a document or workspace, and also when the call fails: unlike moduleListOf, it
// raises no ComError, so callers only test for null.
CComPtr<IFlex> flexOf(QrnDoc* document) {
  CComPtr<IFlex> flex;
  if (!document) return flex;
  const CComPtr<IWorkspace> workspace = document->workspace();
  if (!workspace || FAILED(workspace->get_Flex(&flex))) flex.Release();
  return flex;
}

CComPtr<IFlexModuleList> moduleListOf(IFlex* flex) {
  CComPtr<IFlexModuleList> list;
  if (flex) check(flex->get_OptionalModuleList(&list));
  return list;
}

QString shortDescription(IFlexModule& module) { return textOf(&module, &IFlexModule::get_ShortDescription); }

// Qt stacks override cursors, so each set needs exactly one restore. The destructor gives it back
// on an early return and on a ComError too; a copy would restore twice.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// appLogoEditor_ is declared before logoEditor_ and so is built first; swapping the two members
// would read the pointer before it exists.
FlexListView::FlexListView(AppContext& app, QWidget* parent)
    : ListPane(app, parent),
      appLogoEditor_(std::make_unique<LogoEditorLauncher>(app)),
      logoEditor_(appLogoEditor_.get()) {}

FlexListView::~FlexListView() {
  // The control's items go before the wrappers they point at.
  RemoveAllItems();
}

void FlexListView::SetLogoEditorLauncher(ILogoEditorLauncher* launcher) {
  logoEditor_ = launcher ? launcher : appLogoEditor_.get();
}

void FlexListView::SetupColumns() {
  try {
    RemoveColumn(0);
    rows_.clear();
    ModifyExtendedStyle(0, kPaneExtendedStyle);
    ModifyTreeStyle(0, kPaneTreeStyle);
    // The mask colour must equal the fill colour in moduleStateStrip; the two are written out
    // separately and have to change together.
    listImages_ = CImageList::FromBitmap(moduleStateStrip(), 16, QColor(0, 128, 128));
    // The header draws its images from this list too: image 0 is the same check mark.
    SetItemImageList(&listImages_, TVSIL_NORMAL);
    AddColumn(0, TreeListColumn{QString(), 0, LVCFMT_LEFT, -1});
    AddColumn(kInUpdateColumn, TreeListColumn{QString(), 26, LVCFMT_CENTER, kCheckImage});
    AddColumn(kModuleColumn, TreeListColumn{QStringLiteral("Module"), 180, LVCFMT_LEFT, -1});
    AddColumn(kStatusColumn, TreeListColumn{QStringLiteral("Status"), 180, LVCFMT_LEFT, -1});
    MakeBoldFont();
    ApplyPaneRowHeight();
  } catch (...) {
    // Set-up asks the server nothing, so only memory can run out: the pane stays as far as it got.
  }
}

// The type tag is checked before the downcast. AddRow stored a WrapperFlexObj pointer and it is
// read back here as BaseWrapper, so the base must stay at the start of the object.
WrapperFlexObj* FlexListView::RowWrapperOf(HTREEITEM item) const {
  auto* wrapper = ListPane::RowWrapperOf<BaseWrapper>(item);
  return wrapper && wrapper->type == WRAPPER_FLEX_OBJ ? static_cast<WrapperFlexObj*>(wrapper) : nullptr;
}

std::optional<QString> FlexListView::GetTipText(const QPoint& point) const {
  const WrapperFlexObj* wrapper = RowWrapperOf(ItemAtPoint(point));
  const CComPtr<IFlexModule> module = wrapper ? wrapper->node() : CComPtr<IFlexModule>();
  if (!module) return std::nullopt;
  CComBSTR text;
  // A failed call gives an empty tip after the error box, while a point over no module gives none
  // at all.
  if (FAILED(module->get_LongDescription(&text))) {
    ShowOperationFailed();
    return QString();
  }
  return toQString(text);
}

bool FlexListView::FillModules() {
  // The items hold bare pointers into rows_, so they must go before the wrappers do. As both are
  // cleared before the workspace is asked, a false result leaves the pane empty.
  if (ItemCount() > 0) RemoveAllItems();
  rows_.clear();
  const CComPtr<IFlex> flex = flexOf(document());
  if (!flex) return false;
  const CComPtr<IFlexModuleList> list = moduleListOf(flex);
  if (!list) return false;
  // A wrapper joins rows_ only after its module's properties were read, so a ComError halfway
  // leaves complete wrappers but no rows.
  forEachInList<IFlexModule>(*list, [this](IFlexModule* module) {
    if (!flagOf(module, &IFlexModule::get_Displayable)) return;
    CComBSTR longDescription;
    check(module->get_LongDescription(&longDescription));
    auto wrapper = std::make_unique<WrapperFlexObj>();
    module->AddRef();  // the wrapper takes this reference over
    wrapper->setNode(module);
    wrapper->setHelpText(toQString(longDescription));
    rows_.push_back(std::move(wrapper));
  });
  ShowSpaceRemaining();
  return true;
}

void FlexListView::ShowSpaceRemaining() {
  const CComPtr<IFlex> flex = flexOf(document());
  if (!flex) return;
  WaitCursor wait;
  // Without a status bar there is nowhere to show the space.
  if (!app().setStatusPane(loadString(IDS_CALCULATING_SPACE), QColor(0, 0, 0))) return;
  LONG bytes = 0;
  check(flex->get_SizeRemaining(&bytes));
  const SpaceRemainingText shown = spaceRemainingText(bytes);
  app().setStatusPane(shown.text, shown.color);
}

bool FlexListView::ShowModules(BaseWrapper*) {
  HideTooltip();
  try {
    if (!FillModules()) return false;
  } catch (const ComError&) {
    ShowOperationFailed();
    return false;
  }
  // A pane filled before its set-up still shows the modules to review in bold.
  MakeBoldFont();
  const CComPtr<IFlex> flex = flexOf(document());
  if (!flex) return true;
  // The wrappers exist by now, so a failure from here on is reported but keeps the rows added so
  // far, and the result stays true.
  try {
    for (const auto& wrapper : rows_) {
      const CComPtr<IFlexModule> module = wrapper->node();
      if (!module) break;
      HTREEITEM item = AddRow(wrapper.get());
      const bool inUpdate = flagOf(module.p, &IFlexModule::get_InUpdate);
      SetCell(item, kInUpdateColumn, OX_SUBITEM_TEXT | OX_SUBITEM_IMAGE, QString(),
              inUpdate ? kCheckImage : kBlankImage);
      SetCell(item, kModuleColumn, OX_SUBITEM_TEXT, shortDescription(*module));
      // Only a locked module that is in the image reads "Required"; one that is locked but out of
      // it gets an empty status.
      const bool required = inUpdate && flagOf(module.p, &IFlexModule::get_InUpdateLocked);
      SetCell(item, kStatusColumn, OX_SUBITEM_TEXT, required ? QStringLiteral("Required") : QString());
      VARIANT_BOOL needsReview = VARIANT_FALSE;
      check(flex->ModuleNeedsReview(module, &needsReview));
      if (needsReview) SetCellFont(item, BoldFont(), kModuleColumn);
      for (int column : {kInUpdateColumn, kModuleColumn, kStatusColumn}) SetCellReadOnly(item, column);
    }
  } catch (const ComError&) {
    ShowOperationFailed();
  }
  return true;
}

bool FlexListView::AddModule(IFlexModule* module, bool& changed) {
  return ChangeModule(module, true, changed);
}

bool FlexListView::RemoveModule(IFlexModule* module, bool& changed) {
  return ChangeModule(module, false, changed);
}

// Works by comparison: notes each module's state, changes the clicked one, walks the list again
// and takes every difference as the engine's doing. A refusal writes the noted states back. A
// failed call raises ComError to the caller.
bool FlexListView::ChangeModule(IFlexModule* module, bool add, bool& changed) {
  changed = false;
  const CComPtr<IFlex> flex = flexOf(document());
  if (!flex || !module) return false;
  const CComPtr<IFlexModuleList> list = moduleListOf(flex);
  if (!list) return false;

  struct Noted {
    CComPtr<IFlexModule> module;
    QString name;
    bool inUpdate;
  };
  // Holds a reference to each module, so a refusal can still write to it after the walk has moved
  // on.
  std::vector<Noted> noted;
  forEachInList<IFlexModule>(*list, [&noted](IFlexModule* each) {
    noted.push_back(
        {CComPtr<IFlexModule>(each), shortDescription(*each), flagOf(each, &IFlexModule::get_InUpdate)});
  });

  check(module->put_InUpdate(add ? VARIANT_TRUE : VARIANT_FALSE));
  // Set as soon as the write succeeds, so `changed` stays true if a later call raises ComError.
  changed = true;

  // The modules the engine changed with the clicked one, in list order.
  const QString clicked = shortDescription(*module);
  QStringList added, removed;
  // Points into `noted`, which must not grow after the first walk or these pointers would dangle.
  std::vector<const Noted*> others;
  std::size_t index = 0;
  forEachInList<IFlexModule>(*list, [&](IFlexModule* each) {
    // Before and after are paired by position, which needs both walks to give the modules in the
    // same order. A module past the end of the first walk is passed over.
    const Noted* before = index < noted.size() ? &noted[index] : nullptr;
    ++index;
    const bool now = flagOf(each, &IFlexModule::get_InUpdate);
    if (!before || now == before->inUpdate || shortDescription(*each) == clicked) return;
    (now ? added : removed).append(before->name);
    others.push_back(before);
  });

  // If adding A makes the engine add B and remove C, the lists are {B} and {C} and the user is
  // asked. If only A changed, the question is empty and the change stands at once.
  const QString question = moduleChangeQuestion(add, clicked, added, removed);
  if (question.isEmpty()) {
    check(flex->put_IsDirty(VARIANT_TRUE));
    return true;
  }
  if (app().services().prompter.messageBox(this, question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    check(flex->put_IsDirty(VARIANT_TRUE));
    return true;
  }
  // No: the clicked module first, then every module that changed with it, back
  // to what it was, so none of the refused changes stays in the image.
  check(module->put_InUpdate(add ? VARIANT_FALSE : VARIANT_TRUE));
  // Putting the clicked module back may already have made the engine restore some of the others,
  // so only those that still differ are written.
  for (const Noted* other : others) {
    if (flagOf(other->module.p, &IFlexModule::get_InUpdate) != other->inUpdate)
      check(other->module->put_InUpdate(other->inUpdate ? VARIANT_TRUE : VARIANT_FALSE));
  }
  changed = false;
  return true;
}

void FlexListView::RestoreDefaults() { restoreModuleDefaults(app()); }
void FlexListView::MarkAllReviewed() { markModulesReviewed(app()); }

QList<PaneMenuEntry> FlexListView::BuildContextMenu(const QPoint& point) {
  // Cleared first, so that a build that ends early or fails leaves nothing for RunContextCommand
  // to act on.
  menuModule_.Release();
  menuEntries_.clear();
  const WrapperFlexObj* wrapper = RowWrapperOf(ItemAtPoint(point));
  if (!wrapper) return {};
  const CComPtr<IFlex> flex = flexOf(document());
  const CComPtr<IFlexModule> module = wrapper->node();
  if (!flex || !module) return {};
  try {
    PaneMenuEntry inBios{kInBiosFileCommand, QStringLiteral("In BIOS File"), true,
                         flagOf(module.p, &IFlexModule::get_InUpdate)};
    PaneMenuEntry edit{kEditModuleCommand, QStringLiteral("Edit Module"),
                       flagOf(module.p, &IFlexModule::get_UserUpdateable), false};
    PaneMenuEntry removeGraphics{kRemoveGraphicsCommand, QStringLiteral("Remove Graphics File "),
                                 flagOf(module.p, &IFlexModule::get_ContainsUserData), false};
    MODULE_TYPE type = QRN_MOD_TYPE_NORMAL;
    check(module->get_Type(&type));
    const bool logo = type == QRN_MOD_TYPE_LOGO;
    // Edit Module needs a logo module that is also user-updateable; for another type it stays in
    // the list but greyed.
    if (!logo) edit.enabled = false;
    if (flagOf(module.p, &IFlexModule::get_InUpdateLocked)) inBios.enabled = false;
    QList<PaneMenuEntry> entries{inBios, edit};
    if (logo) entries.append(removeGraphics);
    // The menu concerns the module under the pointer, not the selection, so with two or more rows
    // selected no entry can be chosen.
    if (SelectedCount() > 1)
      for (PaneMenuEntry& entry : entries) entry.enabled = false;
    // Remembered only once every property has been read, so the run step sees the same states as
    // the menu showed.
    menuModule_ = module;
    menuEntries_ = entries;
    return entries;
  } catch (const ComError&) {
    ShowOperationFailed();
    return {};
  }
}

void FlexListView::RunContextCommand(int command) {
  // Local copies, with the members emptied, make one built menu good for one run. The reference
  // also keeps the module alive while ShowModules deletes the wrappers.
  const CComPtr<IFlexModule> module = menuModule_;
  const QList<PaneMenuEntry> entries = menuEntries_;
  menuModule_.Release();
  menuEntries_.clear();
  const auto entry = std::find_if(entries.begin(), entries.end(),
                                  [command](const PaneMenuEntry& e) { return e.command == command; });
  // A greyed entry is refused here too, since this step can be called without the menu.
  if (!module || entry == entries.end() || !entry->enabled) return;
  bool changedAnything = false;
  try {
    const CComPtr<IFlex> flex = flexOf(document());
    if (!flex) return;
    if (command == kInBiosFileCommand) {
      bool changed = false;
      // The direction comes from the check mark as the menu was built: checked takes the module
      // out, unchecked puts it in.
      const bool done = entry->checked ? RemoveModule(module, changed) : AddModule(module, changed);
      if (!done) return;
      changedAnything = changed;
      // Read back whatever the answer: a refused change has been written back.
      ShowModules(nullptr);
      app().updateModifiedFromWorkspace();
    } else {
      // Null when the module does not offer the logo interface; then neither branch below runs and
      // nothing is marked as changed.
      CComQIPtr<IFlexLogoModule> logo(module);
      if (command == kRemoveGraphicsCommand && logo) {
        check(logo->SetImage(toBstr(QString()), 0, 0));
        check(flex->put_IsDirty(VARIANT_TRUE));
        changedAnything = true;
        ShowModules(nullptr);
      } else if (command == kEditModuleCommand && logo) {
        logoEditor_->Run(*logo, app().services().dialogs);
        // The editor may have changed the module whatever it answered.
        check(flex->put_IsDirty(VARIANT_TRUE));
        changedAnything = true;
        ShowModules(nullptr);
      }
      app().updateModifiedFromWorkspace();
    }
    if (changedAnything) ShowSpaceRemaining();
  } catch (const ComError&) {
    ShowOperationFailed();
  }
}

// The empty body keeps the control's own double-click handling from running.
void FlexListView::OnLButtonDblClk(Qt::KeyboardModifiers, const QPoint&) {}

}  // namespace qrn::gui
