#include "gui/panes/PaneTooltip.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QToolTip>

#include "gui/panes/ListPane.h"
#include "gui/treelist/TreeListView.h"

namespace qrn::gui {
namespace {

// What the tip's label puts around its text: its frame and margins on both
// sides, its indent and the text document's margin.
int tipChromeWidth(const QFontMetrics& metrics) {
  const int frame = QApplication::style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth);
  constexpr int kDocumentMargin = 4;
  return 2 * (frame + 1 + frame + kDocumentMargin) + metrics.horizontalAdvance(QLatin1Char('x'));
}

// Breaks `line` between words into lines no wider than `width` where it can;
// a single word wider than that stays whole.
QStringList wrapped(const QString& line, const QFontMetrics& metrics, int width) {
  const QStringList words = line.split(QLatin1Char(' '));
  QStringList lines;
  QString current = words.first();
  for (qsizetype i = 1; i < words.size(); ++i) {
    const QString longer = current + QLatin1Char(' ') + words[i];
    if (!current.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines.append(current);
      current = words[i];
    } else {
      current = longer;
    }
  }
  lines.append(current);
  return lines;
}

}  // namespace

PaneTooltip::PaneTooltip(std::function<ListPane*()> shownPane, QObject* parent)
    : QObject(parent), shownPane_(std::move(shownPane)) {
  delay_.setSingleShot(true);
  delay_.setInterval(kInitialDelayMs);
  connect(&delay_, &QTimer::timeout, this, &PaneTooltip::showTip);
}

void PaneTooltip::addTool(ListPane* pane) {
  if (!pane) return;
  QWidget* rows = pane->View()->viewport();
  rows->setMouseTracking(true);
  rows->setProperty("qrnTooltipPane", QVariant::fromValue(static_cast<QObject*>(pane)));
  rows->installEventFilter(this);
}

void PaneTooltip::setActive(bool active) {
  active_ = active;
  if (!active) hideTip();
}

QString PaneTooltip::richTextOf(const QString& text, const QScreen* screen) {
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QFontMetrics metrics(QToolTip::font());
  const int width = screen ? screen->geometry().width() - tipChromeWidth(metrics) : 0;
  QStringList lines;
  for (const QString& line : QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n')))
    lines += width > 0 && metrics.horizontalAdvance(line) > width ? wrapped(line, metrics, width)
                                                                  : QStringList{line};
  // Lines that never wrap: Qt's tip label would wrap rich text after a few words.
  return QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QLatin1Char('\n')).toHtmlEscaped() +
         QStringLiteral("</p>");
}

std::optional<QString> PaneTooltip::tipAt(ListPane* pane, const QPoint& point) const {
  ListPane* shown = shownPane_ ? shownPane_() : nullptr;
  if (!pane || pane != shown) return std::nullopt;
  const std::optional<QString> text = shown->GetTipText(point);
  if (!text || text->isEmpty()) return std::nullopt;
  return richTextOf(*text, pane->screen());
}

bool PaneTooltip::eventFilter(QObject* watched, QEvent* event) {
  auto* pane = qobject_cast<ListPane*>(watched->property("qrnTooltipPane").value<QObject*>());
  if (!pane) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove:
      pointerMoved(pane, static_cast<QMouseEvent*>(event)->position().toPoint());
      break;
    case QEvent::Leave:
      // The item tip mapped under the pointer sends a leave that is none.
      if (auto* rows = qobject_cast<QWidget*>(watched);
          rows && rows->rect().contains(rows->mapFromGlobal(QCursor::pos())))
        keepTipShown();
      else
        pointerLeft();
      break;
    case QEvent::Enter:
      // Back from the item tip, whose own leave ends every tooltip.
      keepTipShown();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
      hideTip();
      break;
    case QEvent::ToolTip:
      return true;  // the delay is ours, not the style's
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void PaneTooltip::pointerMoved(ListPane* pane, const QPoint& point) {
  const int row = pane->RowAtPoint(point);
  const int column = row < 0 ? 0 : pane->ColumnAtPoint(point);
  if (row < 0) {
    pointerLeft();
    return;
  }
  point_ = point;
  if (pane == pane_ && row == row_ && column == column_) return;
  pane_ = pane;
  row_ = row;
  column_ = column;
  hideTip();
  if (active_ && column >= 0) delay_.start();
}

void PaneTooltip::pointerLeft() {
  row_ = -1;
  column_ = 0;
  pane_ = nullptr;
  hideTip();
}

void PaneTooltip::showPendingTip() {
  if (!delay_.isActive()) return;
  delay_.stop();
  showTip();
}

void PaneTooltip::showTip() {
  if (!active_ || !pane_ || row_ < 0) return;
  const std::optional<QString> text = tipAt(pane_, point_);
  if (!text) return;
  shownText_ = *text;
  tipOnView_ = false;
  showText();
}

void PaneTooltip::showText() {
  QWidget* rows = pane_->View()->viewport();
  QWidget* owner = tipOnView_ ? static_cast<QWidget*>(pane_->View()) : rows;
  QToolTip::showText(rows->mapToGlobal(point_), shownText_, owner, QRect(), kShowTimeMs);
}

void PaneTooltip::keepTipShown() {
  if (shownText_.isEmpty()) return;
  // Qt's tooltip hides itself on any leave. Once the crossing's events are
  // through, the same text handed over for the other of the pane's two
  // widgets counts as a new tip, which cancels that hide.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (shownText_.isEmpty() || !pane_) return;
        tipOnView_ = !tipOnView_;
        showText();
      },
      Qt::QueuedConnection);
}

void PaneTooltip::hideTip() {
  delay_.stop();
  if (!shownText_.isEmpty()) QToolTip::hideText();
  shownText_.clear();
}

}  // namespace qrn::gui
