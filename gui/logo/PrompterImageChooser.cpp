/*
 * Connects the image library's file choice and JPEG folder setting to the GUI. Choose translates
 * the library's request into a dialog request and the answer back, while ScopedJpegFolder makes
 * one caller-owned string the current folder setting during its lifetime.
 */
#include "gui/logo/PrompterImageChooser.h"

#include <QStringList>

#include "gui/common/Prompter.h"

namespace qrn::gui {

namespace {

QString qt(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

QString PrompterImageChooser::caseFreePattern(const QString& pattern) {
  QString out;
  for (const QChar c : pattern) {
    const QChar lower = c.toLower(), upper = c.toUpper();
    // Digits, dots, asterisks and semicolons have no case and pass through unchanged.
    if (lower == upper)
      out += c;
    else
      out += QStringLiteral("[%1%2]").arg(lower, upper);
  }
  return out;
}

QString PrompterImageChooser::caseFreeFilter(const QString& filter) {
  QStringList parts = filter.split(u'|');
  // Name, pattern, name, pattern, ..., then the two empty parts of "||".
  for (qsizetype i = 1; i < parts.size(); i += 2) parts[i] = caseFreePattern(parts[i]);
  return parts.join(u'|');
}

bool PrompterImageChooser::Choose(const ImageFileRequest& request, std::u16string& path, int& filterIndex) {
  FileDialogRequest dialog;
  dialog.owner = owner_;
  dialog.initialFolder = qt(request.initialFolder);
  dialog.initialName = qt(request.fileName);
  dialog.filter = caseFreeFilter(qt(request.filter));
  dialog.defaultSuffix = qt(request.defaultExtension);
  const QString chosen = prompter_.openFile(dialog);
  // Cancelling leaves path and filterIndex untouched.
  if (chosen.isEmpty()) return false;
  path = chosen.toStdU16String();
  // The prompter returns only a path, so the first filter is reported whichever one was used.
  filterIndex = 1;
  return true;
}

// Nested instances must end in reverse order, since each restores the settings it found. The
// referenced string must outlive the object.
ScopedJpegFolder::ScopedJpegFolder(QString& folder) : folder_(folder), previous_(IImageSettings::Current()) {
  IImageSettings::SetCurrent(this);
}

ScopedJpegFolder::~ScopedJpegFolder() { IImageSettings::SetCurrent(previous_); }

std::u16string ScopedJpegFolder::GetJpegDefaultDir() const { return folder_.toStdU16String(); }

void ScopedJpegFolder::SetJpegDefaultDir(const std::u16string& folder) { folder_ = qt(folder); }

}  // namespace qrn::gui
