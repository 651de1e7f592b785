#pragma once
// A file name or a user's text shown as it is typed. Qt reads "&" in a menu
// entry's text as a mnemonic and "[*]" in a window title as the place of the
// modified mark; these escape them. (Labels that show such text are plain text.)

#include <QString>

namespace qrn::gui {

// For a menu entry's text: every "&" shows as an ampersand.
QString menuLiteral(const QString& text);
// For a window title: every "[*]" shows as typed.
QString titleLiteral(const QString& text);

}  // namespace qrn::gui
