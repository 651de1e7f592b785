/*
 * Builds one of three warning boxes with an icon, a text and an OK button. The dialog id picks the
 * text through warningText() and decides whether there is a check box for hiding the warning
 * later. The dialog stores no setting itself, so the caller has to act on that box.
 */
#include "gui/dialogs/WarningDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace qrn::gui {
namespace {

QString warningText(int dialogId) {
  switch (dialogId) {
    case WarningDialog::kAdvancedCmosId:
      return QStringLiteral(
          "Configuring Advanced BIOS Settings to incorrect values may cause your system to malfunction or "
          "operate with decreased performance.");
    case WarningDialog::kThermalId:
      return QStringLiteral(
          "Improper implementation of Tavix Zephrane settings could lead to inadequate system cooling, "
          "system "
          "failure, or system damage.");
    default:
      return QStringLiteral(
          "The maximum amount of space available for the Duve DUZE has been exceeded.  You must remove some "
          "of the modules that have been added.");
  }
}

}  // namespace

WarningDialog::WarningDialog(int dialogId, QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(dialogId));
  setWindowTitle(QStringLiteral("Quarnel"));

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("160"));
  // Size and icon both come from the current style, so the dialog looks like that style's own
  // message boxes.
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
  icon->setAlignment(Qt::AlignTop);

  auto* text = new QLabel(warningText(dialogId), this);
  text->setWordWrap(true);
  text->setMinimumWidth(300);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0);
  layout->addWidget(text, 0, 1);
  // Dialog 198 gets no check box: doNotShow_ stays null, and grid row 1 stays empty above the
  // buttons in row 2.
  if (dialogId != kMaximumModuleSizeId) {
    doNotShow_ = new QCheckBox(QStringLiteral("In the future, do not show this warning"), this);
    doNotShow_->setObjectName(QString::number(kDoNotShowId));
    layout->addWidget(doNotShow_, 1, 1);
  }
  layout->addWidget(buttons, 2, 0, 1, 2);
  // Ties the dialog to the size its contents need, so it can't be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace qrn::gui
