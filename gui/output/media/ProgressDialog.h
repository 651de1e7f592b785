#pragma once
// "Copying Files..." (dialog 197): a modeless dialog over the files page with
// one bar (1116) that each step of the media run advances, painted at once
// because the run keeps the event loop busy.

#include <QDialog>

class QProgressBar;

namespace qrn::gui {

class ProgressDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 197;
  static constexpr int kProgressId = 1116;
  static constexpr int kSteps = 7;

  explicit ProgressDialog(QWidget* parent = nullptr);

  void stepIt();
  int position() const;

 private:
  QProgressBar* bar_ = nullptr;
};

}  // namespace qrn::gui
