/*
 * Filters the status bar's tooltip events and answers those over the message area with the full
 * current message.
 */
#include "gui/frame/StatusHintTip.h"

#include <QHelpEvent>
#include <QStatusBar>
#include <QToolTip>

namespace qrn::gui {

StatusHintTip::StatusHintTip(QStatusBar* bar, QWidget* firstPane)
    : QObject(bar), bar_(bar), firstPane_(firstPane) {
  bar->installEventFilter(this);
}

bool StatusHintTip::eventFilter(QObject* watched, QEvent* event) {
  if (watched != bar_ || event->type() != QEvent::ToolTip || !firstPane_) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  // With the first pane at x = 300, the area covers x 0 to 299; events further right keep their
  // default handling.
  const QRect messageArea(0, 0, firstPane_->geometry().left(), bar_->height());
  const QString hint = bar_->currentMessage();
  if (hint.isEmpty() || !messageArea.contains(help->pos())) return false;
  QToolTip::showText(help->globalPos(), hint, bar_, messageArea);
  return true;
}

}  // namespace qrn::gui
