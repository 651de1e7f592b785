#pragma once
// The subsystem bits as the server's mask properties give them, read each
// time they are needed; a failure raises ComError.

#include "platform/Types.h"
#include "server/typelib/QrnSEServer.h"

namespace qrn::gui {

class QrnApp;

using MaskProperty = HRESULT (IServer::*)(LONG*);

LONG serverMaskBit(const QrnApp& app, MaskProperty property);

}  // namespace qrn::gui
