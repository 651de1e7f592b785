/*
 * Shows the progress of a run as a bar that its caller pushes forward one step at a time.
 */
#include "gui/output/media/ProgressDialog.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace qrn::gui {

ProgressDialog::ProgressDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Copying Files..."));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  bar_ = new QProgressBar;
  bar_->setObjectName(QString::number(kProgressId));
  bar_->setRange(0, kSteps);
  bar_->setValue(0);
  bar_->setMinimumWidth(280);
  layout->addWidget(bar_);
}

void ProgressDialog::stepIt() {
  // The cap keeps the value inside the bar's range: an eighth call leaves it at 7.
  bar_->setValue(std::min(bar_->value() + 1, kSteps));
  if (isVisible()) bar_->repaint();
}

int ProgressDialog::position() const { return bar_->value(); }

}  // namespace qrn::gui
