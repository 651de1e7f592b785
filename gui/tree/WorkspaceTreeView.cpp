/*
 * Builds the workspace's tree from the server's objects and reports the current item to the
 * document. Each item stores a plain pointer to its wrapper, while the view's wrapper list owns
 * it, so items and wrappers are always cleared together. The built_ flag ties the parts together:
 * while it is false, selection changes and update hints are ignored, which keeps half-built or
 * half-deleted trees from reaching the document. Server calls go through check, whose ComError
 * ends the build and closes the application.
 */
#include "gui/tree/WorkspaceTreeView.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"
#include "gui/tree/Wrappers.h"

namespace qrn::gui {
namespace {

constexpr int kWrapperRole = Qt::UserRole + 1;

// Compares with VARIANT_FALSE because VARIANT_TRUE is -1, not 1; any nonzero value counts as true.
template <typename Interface>
bool flag(Interface* object, HRESULT (Interface::*get)(VARIANT_BOOL*)) {
  VARIANT_BOOL value = VARIANT_FALSE;
  check((object->*get)(&value));
  return value != VARIANT_FALSE;
}

template <typename Interface>
LONG number(Interface* object, HRESULT (Interface::*get)(LONG*)) {
  LONG value = 0;
  check((checkPointer(object)->*get)(&value));
  return value;
}

}  // namespace

WorkspaceTreeView::WorkspaceTreeView(AppContext& app, QrnDoc& document, QWidget* parent)
    : QTreeWidget(parent), app_(app), document_(document) {
  setObjectName(QStringLiteral("WorkspaceTree"));
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setColumnCount(1);
  // Both connections go through guards on built_, so items added or cleared during a build are not
  // reported as selections.
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            if (built_ && current != previous) document_.selectItem(wrapperOf(current));
          });
  connect(&document_, &QrnDoc::viewsUpdated, this, &WorkspaceTreeView::onUpdate);
}

// Cuts the selection signal first, so clearing the items cannot call into the document during
// destruction.
WorkspaceTreeView::~WorkspaceTreeView() {
  disconnect(this, &QTreeWidget::currentItemChanged, this, nullptr);
  deleteAllItems();
}

// The pointer was stored as a BaseWrapper turned into void*, so it must be read back as exactly
// that type. Null for no item or an item without a wrapper; otherwise the view still owns the
// result.
BaseWrapper* WorkspaceTreeView::wrapperOf(const QTreeWidgetItem* item) {
  return item ? static_cast<BaseWrapper*>(item->data(0, kWrapperRole).value<void*>()) : nullptr;
}

void WorkspaceTreeView::deleteAllItems() {
  // Cleared first, because clear() can change the current item and the handler must stay silent
  // then. The wrappers go last, after the items that point to them, and release their server
  // objects.
  built_ = false;
  root_ = nullptr;
  rootWrapper_ = nullptr;
  clear();
  wrappers_.clear();
}

void WorkspaceTreeView::onInitialUpdate() {
  if (!built_) buildTree();
}

void WorkspaceTreeView::onUpdate(int hint) {
  if (!built_) return;
  if (hint == QrnDoc::RebuildTree) {
    // Tells the document that nothing is selected before the wrapper it was last given is
    // destroyed.
    document_.selectItem(nullptr);
    deleteAllItems();
    buildTree();
  } else if (hint == QrnDoc::FocusTree) {
    setFocus();
  }
}

QItemSelectionModel::SelectionFlags WorkspaceTreeView::selectionCommand(const QModelIndex& index,
                                                                        const QEvent* event) const {
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  return QTreeWidget::selectionCommand(index, event);
}

// The document is told directly, so it hears of the root even when the root is already current and
// Qt emits no signal.
void WorkspaceTreeView::selectRoot() {
  if (!built_ || !root_) return;
  built_ = false;  // the selection below is told to the document once, here
  setCurrentItem(root_);
  built_ = true;
  document_.selectItem(rootWrapper_);
  setFocus();
}

QTreeWidgetItem* WorkspaceTreeView::addItem(QTreeWidgetItem* parent, const QString& text,
                                            std::unique_ptr<BaseWrapper> wrapper) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  item->setText(0, text);
  // The raw pointer is taken before ownership moves to the list; moving the unique_ptr does not
  // move the wrapper, so it stays valid.
  item->setData(0, kWrapperRole, QVariant::fromValue(static_cast<void*>(wrapper.get())));
  wrappers_.push_back(std::move(wrapper));
  return item;
}

bool WorkspaceTreeView::fail183() {
  app_.closeAfterError();
  return false;
}

// Adds one group and, recursively, the groups below it. A ComError is caught at the level where it
// happens and becomes false, which the levels above pass on without throwing, so closeAfterError
// runs once for a failing branch.
template <typename Wrapper, typename Group, typename List>
bool WorkspaceTreeView::addGroups(Group* group, QTreeWidgetItem* parent) {
  try {
    CComBSTR name;
    check(group->get_Name(&name));
    auto wrapper = std::make_unique<Wrapper>();
    // setNode releases the reference passed to it, and this group is only borrowed. The count goes
    // up by one here, up again in setNode and down once, leaving one for the wrapper and the
    // caller's untouched.
    group->AddRef();
    wrapper->setNode(group);
    QTreeWidgetItem* item = addItem(parent, toQString(name), std::move(wrapper));
    if (!flag(group, &Group::get_HasChildren)) return true;
    CComPtr<List> children;
    check(group->get_ChildList(&children));
    if (!children) return false;
    CComPtr<Group> child;
    check(children->GetFirst(&child));
    if (!child) return false;
    // The list ends in one of two ways: EOL turns true, or GetNext gives no child.
    while (!flag(children.p, &List::get_EOL)) {
      if (!addGroups<Wrapper, Group, List>(child, item)) return false;
      // Emptied before its address is passed to GetNext, which would otherwise overwrite a pointer
      // still holding a reference.
      child.Release();
      check(children->GetNext(&child));
      if (!child) break;
    }
    return true;
  } catch (const ComError&) {
    return fail183();
  }
}

bool WorkspaceTreeView::buildTree() {
  try {
    CComPtr<IWorkspace> workspace = document_.workspace();
    if (!workspace) return false;
    CComPtr<IServer> server = app_.server();
    auto top = std::make_unique<WrapperMySystemMenuItem>();
    // Kept because the move below empties top, and selectRoot needs the wrapper later.
    BaseWrapper* topWrapper = top.get();
    workspace.p->AddRef();
    top->setNode(workspace);
    QTreeWidgetItem* root = addItem(nullptr, loadString(IDS_MY_SYSTEM), std::move(top));
    const LONG mask = number(workspace.p, &IWorkspace::get_SubsystemMask);
    // Tests the component's bit in the workspace's mask: with a mask of 5, a bit of 4 is present
    // and a bit of 2 is not.
    const auto present = [&](HRESULT (IServer::*get)(LONG*)) { return (number(server.p, get) & mask) != 0; };

    if (present(&IServer::get_SUB_SYS_MASK_CMOS)) {
      CComPtr<ICmos> cmos;
      check(workspace->get_Cmos(&cmos));
      if (!cmos) return false;
      CComPtr<IGroupNode> group;
      check(cmos->get_DataTree(&group));
      // A component without a data tree just gets no branch, whereas a missing component that the
      // mask names stops the build.
      if (group) addGroups<WrapperCmosMenuItem, IGroupNode, IGroupList>(group, root);
    }
    if (present(&IServer::get_SUB_SYS_MASK_SMBIOS)) {
      CComPtr<ISmbiosList> list;
      check(workspace->get_SmbiosList(&list));
      if (!list) return false;
      auto wrapper = std::make_unique<WrapperSmbiosMenuItem>();
      // Detach hands over the list's own reference, which setNode releases after taking its own,
      // so no AddRef is needed here.
      wrapper->setNode(list.Detach());
      addItem(root, loadString(IDS_SMBIOS), std::move(wrapper));
    }
    if (present(&IServer::get_SUB_SYS_MASK_ENVCTL)) {
      CComPtr<ITherm> therm;
      check(workspace->get_Therm(&therm));
      if (!therm) return false;
      CComPtr<IThermGroup> group;
      check(therm->get_DataTree(&group));
      if (group) addGroups<WrapperThermMenuItem, IThermGroup, IThermGroupList>(group, root);
    }
    if (present(&IServer::get_SUB_SYS_MASK_FLEX))
      addItem(root, loadString(IDS_FLEX_MODULES), std::make_unique<WrapperFlexMenuItem>());

    // All three must be set before selectRoot, which returns at once without a root or while
    // built_ is false.
    root_ = root;
    rootWrapper_ = topWrapper;
    built_ = true;
    selectRoot();
    return true;
  } catch (const ComError&) {
    return fail183();
  }
}

bool WorkspaceTreeView::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only a plain Tab is taken; with a modifier it goes on to Qt's usual handling, as does
    // Shift+Tab, which arrives as Key_Backtab.
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
      document_.updateAllViews(QrnDoc::FocusRightView);
      return true;
    }
  }
  return QTreeWidget::event(event);
}

}  // namespace qrn::gui
