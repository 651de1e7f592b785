/*
 * Leaves the formatting to the user: offerFormat shows one message with an OK button and passes no
 * answer back to its caller.
 */
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/Prompter.h"
#include "gui/output/media/MediaFormatter.h"

namespace qrn::gui {

QString PromptingMediaFormatter::text(const QString& destination) {
  return QStringLiteral(
             "The medium at %1 is not formatted.  Format it with the system's disk tool, then press OK.")
      .arg(destination);
}

void PromptingMediaFormatter::offerFormat(QWidget* owner, const QString& destination) {
  prompter_.messageBox(owner, text(destination), MB_OK | MB_ICONINFORMATION);
}

}  // namespace qrn::gui
