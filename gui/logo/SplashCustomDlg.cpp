/*
 * Asks for a badge position as two numbers and applies it to the preview. The caller sets the
 * target and the starting position before running the dialog; accept then reads both edits through
 * readEdit and changes the preview only if both pass. Without a preview, OK still checks the
 * numbers but places nothing.
 */
#include "gui/logo/SplashCustomDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "gui/common/MessageBoxTypes.h"
#include "gui/common/Prompter.h"
#include "gui/logo/SplashWnd.h"

namespace qrn::gui {

SplashCustomDlg::SplashCustomDlg(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter), height_(new QLineEdit(this)), width_(new QLineEdit(this)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(tr("Custom Badge Location"));
  height_->setObjectName(QString::number(kHeightEditId));
  width_->setObjectName(QString::number(kWidthEditId));
  auto* layout = new QFormLayout(this);
  layout->addRow(tr("Position Height"), height_);
  layout->addRow(tr("Position Width"), width_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &SplashCustomDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &SplashCustomDlg::reject);
  layout->addRow(buttons);
}

void SplashCustomDlg::setTarget(SplashWnd* preview, int index, const QRect& frame) {
  preview_ = preview;
  index_ = index;
  frame_ = frame;
}

void SplashCustomDlg::setPosition(int x, int y) {
  width_->setText(QString::number(x));
  height_->setText(QString::number(y));
}

// Writes value only on success. On failure it shows a message and selects the edit's text, so that
// typing replaces the bad entry.
bool SplashCustomDlg::readEdit(QLineEdit& edit, int maximum, int& value) {
  bool ok = false;
  const int read = edit.text().trimmed().toInt(&ok);
  if (!ok) {
    prompter_.messageBox(this, tr("Please enter an integer."), MB_OK | MB_ICONEXCLAMATION);
  } else if (read < 0 || read > maximum) {
    prompter_.messageBox(this, tr("Please enter an integer between 0 and %1.").arg(maximum),
                         MB_OK | MB_ICONEXCLAMATION);
  } else {
    value = read;
    return true;
  }
  edit.setFocus();
  edit.selectAll();
  return false;
}

void SplashCustomDlg::accept() {
  // The badge may go anywhere inside the frame the firmware will use.
  QSize frame(1024, 768);
  if (preview_) preview_->GetFrameSize(frame);
  // An empty frame would leave 0 as the only accepted number, so the largest frame stands in for
  // it.
  if (frame.isEmpty()) frame = QSize(1024, 768);
  int y = 0, x = 0;
  // The height is read first and a failure there skips the width, so one OK gives at most one
  // message. Returning without QDialog::accept keeps the dialog open.
  if (!readEdit(*height_, frame.height(), y) || !readEdit(*width_, frame.width(), x)) return;
  if (preview_) {
    // Right and bottom are left + width and top + height, because QRect::right() and bottom() are
    // one less.
    preview_->SetPlacement(index_, frame_.left(), frame_.top(), frame_.left() + frame_.width(),
                           frame_.top() + frame_.height(), x, y);
    preview_->update();
  }
  QDialog::accept();
}

}  // namespace qrn::gui
