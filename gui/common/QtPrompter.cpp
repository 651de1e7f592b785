/*
 * Shows the GUI's boxes and dialogs with Qt's own: each call turns the platform-style request into
 * Qt's terms, runs the dialog until the user answers, and turns the result back. A message box
 * style is read as separate bit fields for icon, buttons and default button. File dialogs combine
 * folder and name into one start path and convert the filter text first. A cancelled file or
 * folder dialog gives an empty path.
 */
#include "gui/common/QtPrompter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

#include "gui/common/FocusReturn.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"

namespace qrn::gui {
namespace {

QMessageBox::Icon iconOf(unsigned style) {
  // The icon field is a number, not a set of flags: 0x30 is the warning although it contains the
  // bits of 0x10 and 0x20, so the masked value is compared whole.
  switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

QFileDialog::Options noOptions() { return QFileDialog::Options(); }

QString withSuffix(const QString& path, const QString& suffix) {
  // An empty path means cancelled and must stay empty. With the suffix "qrw", "board" becomes
  // "board.qrw", while "board.txt" keeps its own suffix.
  if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + QLatin1Char('.') + suffix;
}

// Qt filters by the patterns in the parentheses that end an entry, separated by spaces; the
// platform's entry keeps them apart from its name, separated by ";".
QString qtFilterEntryOf(const QString& name, const QString& patternList) {
  const QStringList patterns = patternList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  const QString qtPatterns = patterns.join(QLatin1Char(' '));
  const qsizetype open = name.lastIndexOf(QLatin1Char('('));
  if (open >= 0 && name.endsWith(QLatin1Char(')'))) {
    static const QRegularExpression separators(QStringLiteral("[; ]"));
    const QString shown = name.mid(open + 1, name.size() - open - 2);
    // Only parentheses that repeat the patterns are replaced: "Images (*.jpg;*.png)" with
    // "*.jpg;*.png" becomes "Images (*.jpg *.png)". For "Images (old)" with "*.jpg" they belong to
    // the name, so the result is "Images (old) (*.jpg)".
    if (shown.split(separators, Qt::SkipEmptyParts) == patterns)
      return name.left(open + 1) + qtPatterns + QLatin1Char(')');
  }
  return name + QStringLiteral(" (") + qtPatterns + QLatin1Char(')');
}

}  // namespace

QString qtFilterOf(const QString& platformFilter) {
  const QStringList parts = platformFilter.split(QLatin1Char('|'));
  QStringList entries;
  // Names and patterns alternate, so the step is two. "Text (*.qrw)|*.qrw|All Files (*.*)|*.*||"
  // splits into six parts; the last two are empty and stop the loop after two entries.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // "||" ends the list; an entry without patterns would filter by its name.
    if (parts[i].isEmpty() || parts[i + 1].isEmpty()) break;
    entries.append(qtFilterEntryOf(parts[i], parts[i + 1]));
  }
  return entries.join(QStringLiteral(";;"));
}

int QtPrompter::messageBox(QWidget* owner, const QString& text, unsigned style, const QString& caption) {
  QMessageBox box(iconOf(style), caption.isEmpty() ? loadString(IDS_APP_NAME) : caption, text,
                  QMessageBox::NoButton, owner);
  // A box names files and the user's values: none of it is markup.
  box.setTextFormat(Qt::PlainText);
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MB_YESNOCANCEL:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case MB_YESNO:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MB_RETRYCANCEL:
      box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
  }
  // The second button as the default: No of Yes/No, Cancel of Retry/Cancel.
  if ((style & MB_DEFMASK) == MB_DEFBUTTON2) {
    // This must follow setStandardButtons, since Qt can only make a button the default once the
    // box has it.
    if ((style & MB_TYPEMASK) == MB_YESNO) box.setDefaultButton(QMessageBox::No);
    if ((style & MB_TYPEMASK) == MB_RETRYCANCEL || (style & MB_TYPEMASK) == MB_OKCANCEL)
      box.setDefaultButton(QMessageBox::Cancel);
  }
  // The object needs a name so that it lives until the function returns, after the box has closed;
  // an unnamed temporary would be gone before the box opens.
  const FocusReturn focus(owner);
  switch (box.exec()) {
    case QMessageBox::Retry:
      return IDRETRY;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    case QMessageBox::Cancel:
      return IDCANCEL;
    default:
      // Ok arrives here, as does any result not listed above. For a Yes/No box that counts as No,
      // so the caller does not get an IDOK it never offered.
      return (style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
  }
}

QString QtPrompter::openFile(const FileDialogRequest& request) {
  QString start = request.initialFolder;
  if (!request.initialName.isEmpty())
    start = start.isEmpty() ? request.initialName : start + '/' + request.initialName;
  const FocusReturn focus(request.owner);
  return QFileDialog::getOpenFileName(request.owner, request.title, start, qtFilterOf(request.filter),
                                      nullptr, noOptions());
}

QString QtPrompter::saveFile(const FileDialogRequest& request) {
  QString start = request.initialFolder;
  if (!request.initialName.isEmpty())
    start = start.isEmpty() ? request.initialName : start + '/' + request.initialName;
  QFileDialog::Options options = noOptions();
  // Qt asks before overwriting unless told not to, while the request asks for it explicitly, so
  // the flag is inverted.
  if (!request.confirmOverwrite) options |= QFileDialog::DontConfirmOverwrite;
  const FocusReturn focus(request.owner);
  return withSuffix(QFileDialog::getSaveFileName(request.owner, request.title, start,
                                                 qtFilterOf(request.filter), nullptr, options),
                    request.defaultSuffix);
}

QString QtPrompter::chooseFolder(QWidget* owner, const QString& title, const QString& initialFolder) {
  const FocusReturn focus(owner);
  return QFileDialog::getExistingDirectory(owner, title, initialFolder);
}

}  // namespace qrn::gui
