/*
 * Stands in for the boot-logo editor with a plain message dialog. Each run builds a fresh dialog,
 * passes it to the dialog runner and returns the runner's answer; the logo module argument is not
 * touched.
 */
#include "gui/panes/LogoEditorLauncher.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/DialogRunner.h"

namespace qrn::gui {

LogoEditorStubDialog::LogoEditorStubDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Boot Logo"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("The boot logo editor is not available."), this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));      // IDOK
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));  // IDCANCEL
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

int StubLogoEditorLauncher::Run(IFlexLogoModule&, DialogRunner& runner) {
  // The dialog lives on the stack and has no parent, so the runner must be finished with it when
  // run returns.
  LogoEditorStubDialog dialog;
  return runner.run(dialog);
}

}  // namespace qrn::gui
