#pragma once
// A splitter whose bars cannot be moved: they take no mouse and keep the
// plain cursor; the panes inside work normally.

#include <QSplitter>

namespace qrn::gui {

class FixedSplitter : public QSplitter {
  Q_OBJECT

 public:
  using QSplitter::QSplitter;

 protected:
  QSplitterHandle* createHandle() override;
};

}  // namespace qrn::gui
