// The setup pane's screenshots: its art and states, the open choice list, a
// multi-selection with and without the focus, a wrapped tooltip and the
// advanced-settings warning.

#include <QComboBox>
#include <QTest>
#include <QTreeWidgetItem>

#include "ShotSession.h"
#include "gui/common/ComHelpers.h"
#include "gui/document/QrnDoc.h"
#include "gui/panes/CMOSListView.h"
#include "gui/panes/PaneTooltip.h"
#include "gui/panes/QrnRightView.h"
#include "gui/tree/WorkspaceTreeView.h"
#include "gui/tree/Wrappers.h"
#include "gui/treelist/TreeListView.h"

namespace shots {
namespace {

using namespace qrn::gui;

// The number of settings in an item's group, or 0 when it has none or a call fails, so such a
// group is just passed over. The cast is unchecked: the item must carry a WrapperCmosMenuItem.
LONG settingCount(QTreeWidgetItem* item) {
  auto* wrapper = static_cast<WrapperCmosMenuItem*>(WorkspaceTreeView::wrapperOf(item));
  CComPtr<IGroupNode> group = wrapper->node();
  VARIANT_BOOL has = VARIANT_FALSE;
  CComPtr<ISettingList> list;
  LONG count = 0;
  if (FAILED(group->get_HasSettings(&has)) || !has || FAILED(group->get_SettingList(&list)) || !list ||
      FAILED(list->get_Count(&count)))
    return 0;
  return count;
}

// The first setup group with two settings or more.
bool selectSetupGroup(ShotSession& session) {
  // Two are needed because the shots work on rows 0 and 1.
  return session.select(WRAPPER_CMOS_MENU_ITEM,
                        [](QTreeWidgetItem* item) { return settingCount(item) >= 2; });
}

// The pane must exist by now, as its pointer is dereferenced without a check.
CMOSListView& setupPane(ShotSession& session) { return *session.rightView().setupPane(); }

CComPtr<ISettingNode> settingAt(ShotSession& session, int row) {
  return setupPane(session).SettingOf(setupPane(session).ItemAtRow(row));
}

// The shots change setting nodes directly, so the views have to be told, and the resulting events
// handled, before a picture is taken.
void refresh(ShotSession& session) {
  session.app().document()->updateAllViews(QrnDoc::SelectionChanged);
  ShotSession::settle();
}

// Row 0 locked and indented, row 1 hidden and needing review (bold); the defaults carry their star.
void showStates(ShotSession& session) {
  if (!selectSetupGroup(session)) return;
  // Four names for two nodes: review is the hidden setting and indented the locked one, so each
  // row shows two states at once.
  CComPtr<ISettingNode> locked = settingAt(session, 0), hidden = settingAt(session, 1), review = hidden,
                        indented = locked;
  locked->put_Lockeable(VARIANT_TRUE);
  locked->put_Locked(VARIANT_TRUE);
  hidden->put_Hideable(VARIANT_TRUE);
  hidden->put_Hidden(VARIANT_TRUE);
  review->put_NeedsReview(VARIANT_TRUE);
  CComBSTR name;
  indented->get_Name(&name);
  // The indent is part of the name itself: "Boot" becomes "Boot" with two spaces in front.
  indented->put_Name(toBstr(QStringLiteral("  ") + toQString(name)));
  refresh(session);
}

// The row whose setting offers the most choices.
int rowWithChoices(ShotSession& session) {
  CMOSListView& pane = setupPane(session);
  int best = -1;
  // Starting from 1 leaves out settings with a single choice or none, and the strict comparison
  // keeps the first of equals: counts of 1, 4 and 4 give row 1. With no row above 1 the result
  // stays -1.
  qsizetype most = 1;
  for (int row = 0; row < pane.RowCount(); ++row) {
    auto* wrapper = reinterpret_cast<WrapperCmosObj*>(pane.GetItemParam(pane.ItemAtRow(row)));
    if (wrapper && wrapper->choices.size() > most) {
      most = wrapper->choices.size();
      best = row;
    }
  }
  return best;
}

void openChoiceList(ShotSession& session) {
  showStates(session);
  const int row = rowWithChoices(session);
  if (row < 0) return;
  CMOSListView& pane = setupPane(session);
  // EditSelected() goes by the selection, so it is first cut down to the one wanted row.
  pane.View()->ClearSelectionOfRows();
  pane.View()->SetRowSelected(row, true);
  pane.EditSelected();
  if (auto* combo = qobject_cast<QComboBox*>(pane.View()->ActiveEditor())) {
    combo->showPopup();
    // The open list is a top-level window of its own, which a picture of the main window would
    // leave out.
    session.saveScreen(QStringLiteral("setup-choice-list"));
    combo->hidePopup();
    // Sent once the list is down, so that the key reaches the combo box and not its popup.
    QTest::keyClick(combo, Qt::Key_Escape);
    ShotSession::settle();
  }
}

void multiSelection(ShotSession& session) {
  showStates(session);
  CMOSListView& pane = setupPane(session);
  pane.View()->ClearSelectionOfRows();
  for (int row : {0, 1}) pane.View()->SetRowSelected(row, true);
  pane.View()->setFocus();
  session.saveWindow(QStringLiteral("setup-multi-selection-focused"));
  // Only the focus moves; the selection stays, so the two pictures differ just in how it is drawn.
  session.tree().setFocus();
  session.saveWindow(QStringLiteral("setup-multi-selection-unfocused"));
}

void wrappedTooltip(ShotSession& session) {
  if (!selectSetupGroup(session)) return;
  // Row 1 exists because selectSetupGroup() takes only groups of two settings or more. The text
  // tries both kinds of break: wrapping at the width and a line break of its own.
  settingAt(session, 1)
      ->put_HelpString(toBstr(QStringLiteral(
          "Chooses how the board behaves when this setting is changed. A long help text wraps onto "
          "several lines of the tooltip instead of running off the screen; the builder reads all "
          "of it while the pointer rests on the row.\nA line break of its own starts a new line.")));
  refresh(session);
  CMOSListView& pane = setupPane(session);
  const QPoint point = pane.View()->ColumnRect(1, CMOSListView::kItemColumn).center();
  // The pointer is moved over the row first, and the tip is then asked for directly instead of
  // waiting out the hover delay.
  QTest::mouseMove(pane.View()->viewport(), point);
  session.rightView().tooltip()->showPendingTip();
  ShotSession::settle(300);
  session.saveScreen(QStringLiteral("setup-wrapped-tooltip"));
}

void advancedWarning(ShotSession& session) {
  if (!selectSetupGroup(session)) return;
  const int row = rowWithChoices(session);
  if (row < 0) return;
  CMOSListView& pane = setupPane(session);
  session.app().settings().warnAdvancedCmos = 1;
  // Registered before EditSelected(), because the warning comes up inside that call.
  session.onNextDialog(QStringLiteral("warning-170-advanced-settings"));
  pane.View()->ClearSelectionOfRows();
  pane.View()->SetRowSelected(row, true);
  pane.EditSelected();
  session.app().settings().warnAdvancedCmos = 0;
  // There is an editor to close only if the edit went on after the warning.
  if (QWidget* editor = pane.View()->ActiveEditor()) QTest::keyClick(editor, Qt::Key_Escape);
  ShotSession::settle();
}

}  // namespace

// Nothing runs here: the shots are queued, each with a name for messages, and called later with a
// session. The first needs a lambda because showStates() saves no picture itself; the others save
// their own.
void addSetupShots(ShotList& shots) {
  shots.emplace_back("setup pane", [](ShotSession& session) {
    showStates(session);
    session.saveWindow(QStringLiteral("setup-pane"));
  });
  shots.emplace_back("setup choice list", openChoiceList);
  shots.emplace_back("setup multi-selection", multiSelection);
  shots.emplace_back("setup wrapped tooltip", wrappedTooltip);
  shots.emplace_back("warning 170", advancedWarning);
}

}  // namespace shots
