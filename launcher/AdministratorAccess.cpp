/*
 * Answers whether the effective user id is 0; a null source is refused.
 */
#include "launcher/AdministratorAccess.h"

HRESULT CheckAdministratorAccess(EffectiveUserIdSource effectiveUserId) {
  return effectiveUserId && effectiveUserId() == 0 ? S_OK : E_FAIL;
}
