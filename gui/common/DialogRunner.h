#pragma once
// Every modal dialog of the GUI runs through one runner, so tests can drive
// the real dialog's widgets before it closes.

class QDialog;

namespace qrn::gui {

class DialogRunner {
 public:
  virtual ~DialogRunner() = default;
  // Runs the dialog modally; answers its result code (QDialog::Accepted, ...).
  virtual int run(QDialog& dialog) = 0;
};

class QtDialogRunner : public DialogRunner {
 public:
  int run(QDialog& dialog) override;
};

}  // namespace qrn::gui
