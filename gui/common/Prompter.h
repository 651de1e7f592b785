#pragma once
// Every message box and file or folder dialog of the GUI goes through one
// prompter, so tests answer them from a script.

#include <QString>

class QWidget;

namespace qrn::gui {

struct FileDialogRequest {
  QWidget* owner = nullptr;
  QString title;          // empty: the dialog's own title
  QString initialFolder;  // empty: the current folder
  QString initialName;
  QString filter;                 // "Text (*.qrw)|*.qrw|All Files (*.*)|*.*||", the platform's form
  QString defaultSuffix;          // without the dot, added when the name has none
  bool confirmOverwrite = false;  // save only
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  // `style` holds MB_ buttons and icon; answers IDOK, IDCANCEL, IDYES or IDNO.
  // An empty caption means the application's name.
  virtual int messageBox(QWidget* owner, const QString& text, unsigned style,
                         const QString& caption = {}) = 0;
  // The chosen path, or empty when cancelled.
  virtual QString openFile(const FileDialogRequest& request) = 0;
  virtual QString saveFile(const FileDialogRequest& request) = 0;
  virtual QString chooseFolder(QWidget* owner, const QString& title, const QString& initialFolder) = 0;
};

// The platform's filter text turned into Qt's: each "name|patterns|" pair gives
// one entry, the name followed by its patterns in parentheses (space-separated)
// unless it ends with them already, ";;" between the entries; "||" ends the list.
QString qtFilterOf(const QString& platformFilter);

}  // namespace qrn::gui
