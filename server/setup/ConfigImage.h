#pragma once
// Shared by the flash image record and the INI writer: the data and mask
// images of one variable record, built from the setup tree.

#include "platform/Types.h"
#include "server/setup/VariableRecord.h"
#include "server/typelib/QrnSEServer.h"

namespace config_image {

// Fills `pData` and `pMask` (record.Size bytes each, zeroed by the caller)
// from the tree under `pRoot`; a null root leaves them zero.
HRESULT buildRecordImages(IGroupNode* pRoot, const VariableRecord& record, BYTE* pData, BYTE* pMask);

}  // namespace config_image
