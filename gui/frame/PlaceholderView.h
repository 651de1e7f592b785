#pragma once
// The right view until the panes exist: an empty white area that takes the
// focus when the document asks for it (hint 2).

#include <QLabel>

namespace qrn::gui {

class QrnDoc;

class PlaceholderView : public QLabel {
  Q_OBJECT

 public:
  explicit PlaceholderView(QrnDoc& document, QWidget* parent = nullptr);
};

}  // namespace qrn::gui
