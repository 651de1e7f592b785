#pragma once
// The three warnings (dialogs 170, 187 and 198): a warning icon, the text,
// for the first two the check box 1048 "In the future, do not show this
// warning", and OK. The caller connects the check box to its switch, which
// then changes as soon as the box is clicked.

#include <QDialog>

class QCheckBox;

namespace qrn::gui {

class WarningDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAdvancedCmosId = 170;
  static constexpr int kThermalId = 187;
  static constexpr int kMaximumModuleSizeId = 198;
  static constexpr int kDoNotShowId = 1048;

  // One of the three ids above; the text and the check box follow from it.
  explicit WarningDialog(int dialogId, QWidget* parent = nullptr);

  // Null for dialog 198, which has none.
  QCheckBox* doNotShowBox() const { return doNotShow_; }

 private:
  QCheckBox* doNotShow_ = nullptr;
};

}  // namespace qrn::gui
