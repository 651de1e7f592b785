/*
 * Forwards each box and dialog to the prompter or runner given, with an Open on the stack during
 * the call, so that open_ is the number still up.
 */
#include "gui/app/ModalSeams.h"

#include <utility>

namespace qrn::gui {

ModalSeams::ModalSeams(Prompter& prompter, DialogRunner& dialogs, std::function<void()> lastClosed)
    : prompter_(prompter), dialogs_(dialogs), lastClosed_(std::move(lastClosed)) {}

ModalSeams::Open::Open(ModalSeams& seams) : seams_(seams) { ++seams_.open_; }

ModalSeams::Open::~Open() {
  // A box over a dialog takes open_ from 1 to 2 and back to 1; lastClosed_ runs only at 0. That is
  // before the forwarding call returns, so the caller has not yet acted on the answer.
  if (--seams_.open_ == 0 && seams_.lastClosed_) seams_.lastClosed_();
}

int ModalSeams::messageBox(QWidget* owner, const QString& text, unsigned style, const QString& caption) {
  const Open open(*this);
  return prompter_.messageBox(owner, text, style, caption);
}

QString ModalSeams::openFile(const FileDialogRequest& request) {
  const Open open(*this);
  return prompter_.openFile(request);
}

QString ModalSeams::saveFile(const FileDialogRequest& request) {
  const Open open(*this);
  return prompter_.saveFile(request);
}

QString ModalSeams::chooseFolder(QWidget* owner, const QString& title, const QString& initialFolder) {
  const Open open(*this);
  return prompter_.chooseFolder(owner, title, initialFolder);
}

int ModalSeams::run(QDialog& dialog) {
  const Open open(*this);
  return dialogs_.run(dialog);
}

}  // namespace qrn::gui
