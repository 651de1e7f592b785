/*
 * Plays scripts against the dialogs the GUI runs: announcements wait in a queue, and run() takes
 * the front one only if its class name equals the dialog's.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace gui_test {

void ScriptedDialogRunner::expectDialog(const QString& className, Script script) {
  expected_.push_back({className, std::move(script)});
}

void ScriptedDialogRunner::expectDialogCancelled(const QString& className) {
  expectDialog(className, [](QDialog& dialog) {
    dialog.reject();
    return dialog.result();
  });
}

void ScriptedDialogRunner::verifyAllRun() {
  for (const Expected& left : expected_)
    ADD_FAILURE() << "expected dialog never ran: " << left.className.toStdString();
  expected_.clear();
}

int ScriptedDialogRunner::run(QDialog& dialog) {
  const QString className = QString::fromLatin1(dialog.metaObject()->className());
  ran_.push_back(className);
  // A mismatch leaves the front entry queued, so verifyAllRun reports it as well.
  if (expected_.empty() || expected_.front().className != className) {
    ADD_FAILURE() << "unexpected dialog: " << className.toStdString();
    return QDialog::Rejected;
  }
  Script script = std::move(expected_.front().script);
  // Removed before its script runs, so a dialog opened by that script meets the next entry.
  expected_.pop_front();
  dialog.setResult(QDialog::Rejected);
  dialog.show();
  QCoreApplication::processEvents();
  const int result = script(dialog);
  dialog.hide();
  return result;
}

}  // namespace gui_test
