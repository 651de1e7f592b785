#pragma once
// "Custom Badge Location" (dialog 213): the badge's y ("Position Height",
// edit 1122) and x ("Position Width", edit 1123). OK applies both to the
// preview only when both are integers within the current frame.

#include <QDialog>
#include <QRect>

class QLineEdit;

namespace qrn::gui {

class Prompter;
class SplashWnd;

class SplashCustomDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 213;
  static constexpr int kHeightEditId = 1122;
  static constexpr int kWidthEditId = 1123;

  SplashCustomDlg(Prompter& prompter, QWidget* parent = nullptr);

  // The preview to place the badge in, the placement index and the frame
  // rectangle handed back with it.
  void setTarget(SplashWnd* preview, int index, const QRect& frame);
  void setPosition(int x, int y);

  void accept() override;

 private:
  // The edit's integer when within 0..maximum; else the range message, focus there, nothing.
  bool readEdit(QLineEdit& edit, int maximum, int& value);

  Prompter& prompter_;
  SplashWnd* preview_ = nullptr;
  int index_ = 4;
  QRect frame_;
  QLineEdit* height_;
  QLineEdit* width_;
};

}  // namespace qrn::gui
