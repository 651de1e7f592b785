/*
 * Makes a splitter bar that the mouse cannot drag: the splitter's handle factory returns a handle
 * that refuses mouse input, while sizes set from code still apply.
 */
#include "gui/frame/FixedSplitter.h"

#include <QMouseEvent>
#include <QSplitterHandle>

namespace qrn::gui {
namespace {

class FixedSplitterHandle : public QSplitterHandle {
 public:
  FixedSplitterHandle(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Replaces the resize cursor that the base constructor sets.
    setCursor(Qt::ArrowCursor);
  }

 protected:
  // An event sent straight to the handle bypasses the transparency; ignoring it skips the base
  // class's dragging and leaves it to the parent.
  void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
  void mouseMoveEvent(QMouseEvent* event) override { event->ignore(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }
};

}  // namespace

QSplitterHandle* FixedSplitter::createHandle() { return new FixedSplitterHandle(orientation(), this); }

}  // namespace qrn::gui
