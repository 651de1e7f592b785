#pragma once
// A subsystem bit as the server's mask property answers it, through the
// raising wrapper: the dialogs never take the bits from constants.

#include "gui/common/ComHelpers.h"
#include "server/typelib/QrnSEServer.h"

namespace qrn::gui {

using ServerMaskProperty = HRESULT (IServer::*)(LONG*);

inline LONG serverMask(IServer* server, ServerMaskProperty property) {
  LONG value = 0;
  check((checkPointer(server)->*property)(&value));
  return value;
}

}  // namespace qrn::gui
