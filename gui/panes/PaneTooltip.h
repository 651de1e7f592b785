#pragma once
// The right view's one tooltip for its five panes: while the pointer rests on
// a row of the shown pane, that pane's tip text appears after 200 ms and
// stays up to 32767 ms, as rich text as wide as it needs. Moving to another row or column
// asks again; a pointer over no row, or no pane shown, shows nothing.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class QScreen;

namespace qrn::gui {

class ListPane;

class PaneTooltip : public QObject {
  Q_OBJECT

 public:
  static constexpr int kInitialDelayMs = 200;
  static constexpr int kShowTimeMs = 32767;

  // `shownPane` answers the pane shown now, null when none is.
  explicit PaneTooltip(std::function<ListPane*()> shownPane, QObject* parent = nullptr);

  // Watches the pane's rows for the pointer.
  void addTool(ListPane* pane);
  // Off hides the tip and shows none until switched on again.
  void setActive(bool active);
  bool isActive() const { return active_; }

  // The tip for a point of the pane's rows: the shown pane's text, wrapped; none
  // when the pane is not the shown one or has no text there.
  std::optional<QString> tipAt(ListPane* pane, const QPoint& point) const;
  // Plain text as the tip's rich text: as wide as its widest line, broken at
  // its own line breaks, and a line too wide for the screen (the primary one
  // when none is given) wrapped between words to fit it.
  static QString richTextOf(const QString& text, const QScreen* screen = nullptr);

  // Hides the tip now; it comes again when the pointer moves to another cell.
  void hideTip();
  // The hovered cell (-1 and 0 when over no row).
  int hoveredRow() const { return row_; }
  int hoveredColumn() const { return column_; }
  // Runs out after the initial delay.
  QTimer* delayTimer() { return &delay_; }
  // Shows the tip that the running delay waits for, at once; nothing when no delay runs.
  void showPendingTip();
  // The text last handed to QToolTip (empty when none).
  const QString& shownText() const { return shownText_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void pointerMoved(ListPane* pane, const QPoint& point);
  void pointerLeft();
  void showTip();
  void showText();
  // Shows the tip again once a pointer crossing that is no leave has been handled.
  void keepTipShown();

  std::function<ListPane*()> shownPane_;
  QTimer delay_;
  bool active_ = true;
  QPointer<ListPane> pane_;
  QPoint point_;
  int row_ = -1;
  int column_ = 0;
  QString shownText_;
  bool tipOnView_ = false;  // the tip is the view's, not its rows'
};

}  // namespace qrn::gui
