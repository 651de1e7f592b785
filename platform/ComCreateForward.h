#pragma once
// The one runtime call the smart pointers make, declared here so that they do
// not pull in the whole COM runtime; ComRuntime.h defines it.

#include "platform/Unknown.h"

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);

namespace comptr_detail {
// In-process server and handler, local and remote server: the platform's CLSCTX_ALL.
constexpr DWORD kAllClassContexts = 0x1 | 0x2 | 0x4 | 0x10;
}  // namespace comptr_detail
