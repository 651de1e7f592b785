#pragma once
// A firmware variable that holds setup settings: its vendor GUID, name and
// data size. The configuration keeps one per distinct GUID and name.

#include "platform/ComBSTR.h"
#include "platform/Guid.h"
#include "platform/Types.h"

struct VariableRecord {
  GUID VendorGuid{};
  CComBSTR Name;
  ULONG Size = 0;
};
