#pragma once
// A status bar's message area is what the bar's panes leave of its width, so a
// long hint is cut there: resting the pointer on it shows the whole hint as
// its tip, at any scale.

#include <QObject>
#include <QPointer>

class QStatusBar;
class QWidget;

namespace qrn::gui {

class StatusHintTip : public QObject {
 public:
  // The message area is the part of `bar` left of `firstPane`, its first permanent widget.
  StatusHintTip(QStatusBar* bar, QWidget* firstPane);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QStatusBar* bar_;
  QPointer<QWidget> firstPane_;
};

}  // namespace qrn::gui
