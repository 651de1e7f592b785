#pragma once
// Held while a modal box or dialog runs: once it has closed, the window that
// opened it is active again with its focus where it was, or the main window
// when that window has itself closed meanwhile. A window manager left alone
// may activate no window at all, and then no accelerator works.

#include <QPointer>
#include <QWidget>

namespace qrn::gui {

class FocusReturn {
 public:
  // `owner` is the box's owner; null means the window active now.
  explicit FocusReturn(QWidget* owner);
  ~FocusReturn();
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  QPointer<QWidget> opener_;
  QPointer<QWidget> focus_;
};

}  // namespace qrn::gui
