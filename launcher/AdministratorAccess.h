#pragma once
// Whether the launcher may install: only the administrator (effective user id
// 0) writes the installation folder and the system registry file.

#include <sys/types.h>

#include "platform/HResult.h"

// Where the check reads the effective user id; tests put their own in.
using EffectiveUserIdSource = uid_t (*)();

// S_OK for the administrator, E_FAIL for anyone else.
HRESULT CheckAdministratorAccess(EffectiveUserIdSource effectiveUserId);
