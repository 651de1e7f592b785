/*
 * Builds the added line from a FileFailure and joins it under a box's text.
 */
#include "gui/common/WriteFailure.h"

#include <QDir>

namespace qrn::gui {

QString failureLine(const FileFailure& failure) {
  // cleanPath tidies the name: /media//tmp/../out.ini is shown as /media/out.ini.
  return QDir::cleanPath(QString::fromStdString(failure.path)) + QStringLiteral(": ") +
         QString::fromLocal8Bit(systemErrorText(failure.error));
}

QString withLine(const QString& text, const QString& line) {
  return line.isEmpty() ? text : text + QLatin1Char('\n') + line;
}

QString withFailureLine(const QString& text, const std::optional<FileFailure>& failure) {
  return failure ? withLine(text, failureLine(*failure)) : text;
}

}  // namespace qrn::gui
