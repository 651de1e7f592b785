#pragma once
// The prompter over Qt's own message boxes and file dialogs.

#include "gui/common/Prompter.h"

namespace qrn::gui {

class QtPrompter : public Prompter {
 public:
  int messageBox(QWidget* owner, const QString& text, unsigned style, const QString& caption = {}) override;
  QString openFile(const FileDialogRequest& request) override;
  QString saveFile(const FileDialogRequest& request) override;
  QString chooseFolder(QWidget* owner, const QString& title, const QString& initialFolder) override;
};

}  // namespace qrn::gui
