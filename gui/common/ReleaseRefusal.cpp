/*
 * Chooses the text by error code; releaseFile is filled in only for too many choices, so a %s in
 * message would stay unfilled.
 */
#include "gui/common/ReleaseRefusal.h"

#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "server/typelib/ServerErrors.h"

namespace qrn::gui {

QString releaseRefusalText(HRESULT code, int message, const QString& releaseFile) {
  if (code == QRN_E_TOO_MANY_CHOICES) return formatText(loadString(IDS_TOO_MANY_CHOICES), {releaseFile});
  return loadString(message);
}

}  // namespace qrn::gui
