/*
 * Gives the Edit and Help commands of an open workspace window their handlers and enablers.
 * Registration stores small closures in the main window, and these look up the document, the right
 * view and the focused widget anew at each call, so they follow the pane shown and find nothing
 * once the window is gone. Commands on settings pass a code to the right view, while Cut, Copy and
 * Paste work directly on the focused edit widget. Registration expects the document to be open
 * already, since it connects to that object's destruction.
 */
#include "gui/frame/ChildFrameCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/ChildFrame.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/CommandTable.h"
#include "gui/frame/MainWindow.h"
#include "gui/panes/QrnRightView.h"

namespace qrn::gui {
namespace {

// The frame's right view while its document is open.
QrnRightView* rightViewOf(const AppContext& app, const QPointer<ChildFrame>& frame) {
  // Null in three cases: no document is open, the frame has been destroyed (the QPointer has
  // cleared itself), or its right view is of another class. Callers test for null instead of
  // keeping the pointer.
  return app.document() && frame ? qobject_cast<QrnRightView*>(frame->rightView()) : nullptr;
}

// The three edit classes that count as an edit control.
template <typename Visit>
bool visitEdit(const QWidget* focus, Visit visit) {
  // Const is cast away because the handlers cut and paste through the same visitor that the
  // enablers only query. A null or other widget falls through to false, which greys the command.
  if (auto* line = qobject_cast<const QLineEdit*>(focus)) return visit(*const_cast<QLineEdit*>(line));
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(focus))
    return visit(*const_cast<QPlainTextEdit*>(plain));
  if (auto* text = qobject_cast<const QTextEdit*>(focus)) return visit(*const_cast<QTextEdit*>(text));
  return false;
}

// A line edit has no text cursor, so it needs this overload; being no template, it is preferred to
// the one below.
bool hasSelection(const QLineEdit& edit) { return edit.hasSelectedText(); }
template <typename TextEdit>
bool hasSelection(const TextEdit& edit) {
  return edit.textCursor().hasSelection();
}

enum class EditAction { Cut, Copy, Paste };

template <typename Edit>
void perform(Edit& edit, EditAction action) {
  switch (action) {
    case EditAction::Cut:
      edit.cut();
      break;
    case EditAction::Copy:
      edit.copy();
      break;
    case EditAction::Paste:
      edit.paste();
      break;
  }
}

bool clipboardHasText() {
  // The clipboard may hand out no data object, hence the null test.
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && data->hasText();
}

// Mark All Settings as Reviewed: modules, setup, then fan control, each only when the
// workspace hands the component out (asked directly); an error disables the command.
bool anythingToReview(const AppContext& app) {
  QrnDoc* document = app.document();
  if (!document) return false;
  try {
    CComPtr<IWorkspace> workspace = document->workspace();
    if (!workspace) return false;
    // One variable serves the three questions: it is still false whenever the next is asked, as a
    // true answer returns at once.
    VARIANT_BOOL needs = VARIANT_FALSE;
    CComPtr<IFlex> flex;
    // A component that cannot be fetched is skipped and the next one is asked. A failure of the
    // review question itself goes through check to the catch, and the components after it are not
    // asked.
    if (SUCCEEDED(workspace->get_Flex(&flex)) && flex) {
      check(flex->get_NeedsReview(&needs));
      if (needs) return true;
    }
    CComPtr<ICmos> cmos;
    if (SUCCEEDED(workspace->get_Cmos(&cmos)) && cmos) {
      check(cmos->get_NeedsReview(&needs));
      if (needs) return true;
    }
    CComPtr<ITherm> therm;
    if (SUCCEEDED(workspace->get_Therm(&therm)) && therm) {
      // This flag is read from the workspace, not from the component; the component is fetched
      // only to learn that it is there.
      check(workspace->get_ThermalNeedsReview(&needs));
      if (needs) return true;
    }
  } catch (const ComError&) {
    // Greyed without a box: the state is asked again at every focus change, and a box takes the focus.
  }
  return false;
}

struct RestoreChoice {
  int fanOut;
  int textId;
};

// Pairs the command code with the text naming it, so that the menu entry and its effect cannot
// drift apart. The SMBIOS pane has no case of its own and gets the restore of everything, as does
// no pane at all.
RestoreChoice restoreFor(int pane) {
  switch (pane) {
    case QrnRightView::Setup:
      return {QrnRightView::RestoreSetup, IDS_RESTORE_SETUP_DEFAULTS};
    case QrnRightView::FanControl:
      return {QrnRightView::RestoreFanControl, IDS_RESTORE_THERMAL_DEFAULTS};
    case QrnRightView::Modules:
      return {QrnRightView::RestoreModules, IDS_RESTORE_FLEX_DEFAULTS};
    default:
      return {QrnRightView::RestoreAll, IDS_RESTORE_ALL_DEFAULTS};
  }
}

// Fan control has no topic of its own and falls to the general one, 1.
int helpTopicFor(int pane) {
  switch (pane) {
    case QrnRightView::Setup:
      return HELP_CONTEXT_SETUP;
    case QrnRightView::Smbios:
      return HELP_CONTEXT_SMBIOS;
    case QrnRightView::Modules:
      return HELP_CONTEXT_MODULES;
    default:
      return HELP_CONTEXT_GENERAL;
  }
}

}  // namespace

bool canCutOrCopy(const QWidget* focus) {
  return visitEdit(focus, [](auto& edit) { return hasSelection(edit); });
}

bool canPaste(const QWidget* focus) {
  // All three edit classes offer isReadOnly, so one generic lambda serves them; the clipboard is
  // asked only when the edit can be changed.
  return visitEdit(focus, [](auto& edit) { return !edit.isReadOnly() && clipboardHasText(); });
}

void registerChildFrameCommands(AppContext& app, MainWindow& window, ChildFrame& shown) {
  // A menu command and its toolbar button share handler and enabler. The
  // commands on the workspace first end an open cell edit; those on the edit
  // itself, the selection or help leave it open.
  using OpenEdit = MainWindow::OpenEdit;
  const auto add = [&window](int id, std::function<void()> handler, std::function<bool()> enabler,
                             OpenEdit openEdit = OpenEdit::Ends) {
    window.setWorkspaceCommandHandler(id, handler, enabler, openEdit);
    // Registering Lock (32791) thus also registers its button 32786; twinOf gives 0 for a command
    // without a button, and nothing more is done.
    if (const int twin = twinOf(id)) window.setWorkspaceCommandHandler(twin, handler, enabler, openEdit);
  };
  // Held weakly, because the closures stay with the main window and may be called after the frame
  // is destroyed.
  const QPointer<ChildFrame> frame(&shown);
  const auto fanOut = [&app, frame](int code) {
    return [&app, frame, code] {
      if (QrnRightView* view = rightViewOf(app, frame)) view->DoPaneCommand(code);
    };
  };
  const auto always = [] { return true; };

  for (const auto& [id, code, query] :
       {std::tuple{ID_EDIT_LOCK, QrnRightView::Lock, QrnRightView::CanLock},
        std::tuple{ID_EDIT_HIDE, QrnRightView::Hide, QrnRightView::CanHide}}) {
    add(id, fanOut(code), [&app, frame, query = query] {
      QrnRightView* view = rightViewOf(app, frame);
      // The pane is tested before the query, so the view is asked about locking or hiding only
      // while Setup is shown.
      return view && view->IsActivePane(QrnRightView::Setup) && app.document() && view->CanDoCommand(query);
    });
  }
  add(ID_EDIT_PROMPT, fanOut(QrnRightView::Prompt), [&app, frame] {
    QrnRightView* view = rightViewOf(app, frame);
    return view && view->IsActivePane(QrnRightView::Smbios);
  });
  add(
      ID_EDIT_VALUE, fanOut(QrnRightView::EditValue),
      [&app, frame] {
        QrnRightView* view = rightViewOf(app, frame);
        return view && view->CanDoCommand(QrnRightView::CanEditValue);
      },
      OpenEdit::Stays);
  add(ID_EDIT_SELECT_ALL, fanOut(QrnRightView::SelectAll), always, OpenEdit::Stays);
  add(ID_EDIT_CLEAR_LOCK_HIDE, fanOut(QrnRightView::ClearLockHide), always);

  QAction* restore = window.action(ID_EDIT_RESTORE_DEFAULTS);
  add(
      ID_EDIT_RESTORE_DEFAULTS,
      [&app, frame] {
        // The pane is read when the command runs, through the same mapping that the enabler takes
        // its text from.
        if (QrnRightView* view = rightViewOf(app, frame))
          view->DoPaneCommand(restoreFor(view->GetActivePane()).fanOut);
      },
      [&app, frame, restore] {
        // Asking for the state also names what the command restores.
        QrnRightView* view = rightViewOf(app, frame);
        if (!view) return false;
        const int pane = view->GetActivePane();
        // Only the part before the tab is kept: "Text\tCtrl+D" becomes "Text". The name is set
        // even when no pane is active and the command turns grey.
        restore->setText(loadString(restoreFor(pane).textId).section(QLatin1Char('\t'), 0, 0));
        return pane != QrnRightView::None;
      });
  // Without a workspace the command is grey under its general name.
  QObject::connect(app.document(), &QObject::destroyed, restore, [restore] {
    restore->setText(loadString(IDS_RESTORE_ALL_DEFAULTS).section(QLatin1Char('\t'), 0, 0));
  });
  add(ID_EDIT_MARK_REVIEWED, fanOut(QrnRightView::MarkAllReviewed), [&app] { return anythingToReview(app); });

  for (const auto& [id, kind] :
       {std::pair{ID_EDIT_CUT, EditAction::Cut}, std::pair{ID_EDIT_COPY, EditAction::Copy},
        std::pair{ID_EDIT_PASTE, EditAction::Paste}}) {
    add(
        id,
        [kind = kind] {
          // The comma expression yields true after the action because visitEdit needs a bool from
          // its visitor; the result is not used here.
          visitEdit(QApplication::focusWidget(), [kind](auto& edit) { return perform(edit, kind), true; });
        },
        [kind = kind] {
          const QWidget* focus = QApplication::focusWidget();
          return kind == EditAction::Paste ? canPaste(focus) : canCutOrCopy(focus);
        },
        OpenEdit::Stays);
  }

  add(
      ID_HELP_TOPICS,
      [&app, frame] {
        if (QrnRightView* view = rightViewOf(app, frame)) app.help(helpTopicFor(view->GetActivePane()));
      },
      always, OpenEdit::Stays);
  add(
      ID_HELP_FEEDBACK, [&app] { app.help(HELP_CONTEXT_FEEDBACK); }, always, OpenEdit::Stays);
  // Comes last, when the enablers above are in place to be asked.
  window.updateCommandStates();
}

}  // namespace qrn::gui
