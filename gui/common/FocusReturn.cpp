/*
 * Remembers the active window and focused widget on construction and, on destruction, activates
 * the best window still shown.
 */
#include "gui/common/FocusReturn.h"

#include <QApplication>
#include <QMainWindow>

namespace qrn::gui {
namespace {

QWidget* shownMainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(window) && window->isVisible()) return window;
  return nullptr;
}

// The opener, or the nearest window above it that is still shown.
QWidget* returnTarget(QWidget* opener) {
  // Each step goes to the window holding the current one's parent; a destroyed opener arrives as
  // null and falls straight through to the main window.
  for (QWidget* window = opener; window;
       window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
    if (window->isVisible()) return window;
  return shownMainWindow();
}

}  // namespace

FocusReturn::FocusReturn(QWidget* owner)
    : opener_(owner ? owner->window() : QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() {
  QWidget* target = returnTarget(opener_);
  if (!target) return;
  target->activateWindow();
  // Focus goes back only inside the window just activated; a widget that was destroyed, hidden or
  // left in another window is passed over.
  if (focus_ && focus_->window() == target && focus_->isVisible())
    focus_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace qrn::gui
