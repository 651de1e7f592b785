#include "gui/common/LiteralText.h"

namespace qrn::gui {

QString menuLiteral(const QString& text) {
  QString literal = text;
  return literal.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A doubled mark is Qt's way of writing the mark itself.
QString titleLiteral(const QString& text) {
  QString literal = text;
  return literal.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

}  // namespace qrn::gui
