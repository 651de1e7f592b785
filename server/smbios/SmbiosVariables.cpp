#include "server/smbios/SmbiosVariables.h"

#include <new>

#include "platform/ComBSTR.h"
#include "server/common/ListWalk.h"
#include "server/smbios/SmbiosConfig.h"

HRESULT smbiosVariablesOf(ISmbiosList* list, std::vector<SmbiosVariable>& variables) {
  if (!list) return E_POINTER;
  std::vector<SmbiosVariable> found;
  try {
    const HRESULT hr = walkList<ISmbiosNode>(list, [&](ISmbiosNode* node) {
      CComBSTR value, name, key;
      HRESULT step = node->get_Value(&value);
      if (SUCCEEDED(step)) step = node->get_VarName(&name);
      if (SUCCEEDED(step)) step = node->get_VarKey(&key);
      if (FAILED(step)) return step;
      if (value.Length() == 0) return S_OK;
      SmbiosVariable variable;
      variable.name = std::u16string(name.view()) + std::u16string(key.view());
      for (const char16_t unit : value.view()) variable.contents.push_back(static_cast<BYTE>(unit & 0xFF));
      variable.contents.push_back(0);
      variable.mask.assign(variable.contents.size(), 0xFF);
      variable.vendorGuid = smbios_config::kVariableVendorGuid;
      found.push_back(std::move(variable));
      return S_OK;
    });
    if (FAILED(hr)) return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  variables = std::move(found);
  return S_OK;
}
