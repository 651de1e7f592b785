/*
 * Asks the server for one subsystem bit through the getter the caller passes, turning failures
 * into ComError.
 */
#include "gui/output/ServerMask.h"

#include "gui/app/QrnApp.h"
#include "gui/common/ComHelpers.h"

namespace qrn::gui {

LONG serverMaskBit(const QrnApp& app, MaskProperty property) {
  const CComPtr<IServer> server = app.server();
  LONG value = 0;
  check((checkPointer(server.p)->*property)(&value));
  return value;
}

}  // namespace qrn::gui
