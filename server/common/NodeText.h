#pragma once
// The string properties of the setup, SMBIOS and fan-control nodes: copied
// out on every get and stored as a copy on every put; a null string stays null.

#include "platform/ComBSTR.h"

namespace node_text {

// E_POINTER for a null out pointer, E_OUTOFMEMORY when the copy cannot be made.
HRESULT copyOut(const CComBSTR& text, BSTR* pOut);
// E_OUTOFMEMORY (and the old text kept) when the copy cannot be made.
HRESULT store(CComBSTR& text, BSTR newText);
// store, and on success marks the node as needing a save.
HRESULT storeChange(CComBSTR& text, BSTR newText, VARIANT_BOOL& requiresSave);

}  // namespace node_text
