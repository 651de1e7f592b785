#pragma once
// The workspace window: the workspace tree over the picture pane in a column
// 215 pixels wide on the left, the right view beside it. The bar between the
// columns can be dragged; the bar between tree and picture cannot, and the
// picture keeps a strip of 65 pixels at the bottom whatever the window's size.

#include <QPointer>
#include <QWidget>

#include "gui/common/OpenEdits.h"

class QSplitter;

namespace qrn::gui {

class FixedSplitter;
class PictureView;

class ChildFrame : public QWidget, public OpenEdits {
  Q_OBJECT

 public:
  static constexpr int kLeftColumnWidth = 215;
  static constexpr int kPictureStripHeight = 65;

  // Takes ownership of the tree and the right view.
  ChildFrame(QWidget* treeView, QWidget* rightView, QWidget* parent = nullptr);

  QWidget* treeView() const { return treeView_; }
  QWidget* rightView() const { return rightView_; }
  PictureView* pictureView() const { return pictureView_; }
  QSplitter* columnSplitter() const { return columns_; }
  QSplitter* leftSplitter() const;

  // F6 and Shift+F6: the focus moves over tree, picture and right view.
  void cycleFocus(bool forward);
  // The cell edit open in the window ends and is stored, so that a command on
  // the workspace sees what the cells show; false when its value was refused
  // (the box has shown and the editor stays open on it): the command must not run.
  bool endOpenEdits() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();

  QPointer<QWidget> treeView_;
  QPointer<QWidget> rightView_;
  PictureView* pictureView_ = nullptr;
  QSplitter* columns_ = nullptr;
  FixedSplitter* left_ = nullptr;
  bool columnPlaced_ = false;
};

}  // namespace qrn::gui
