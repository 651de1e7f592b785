#pragma once
// OLE stream persistence of objects: an object's class identifier followed by
// the object's own data, so that a reader can create and load it again.

#include "platform/Persist.h"

// The 16 bytes of clsid in file order.
HRESULT WriteClassStm(IStream* pStm, REFCLSID rclsid);
// STG_E_READFAULT when fewer than 16 bytes are left.
HRESULT ReadClassStm(IStream* pStm, CLSID* pclsid);

// The object's class identifier, then its Save with clear-dirty. A null
// object writes the null class identifier.
HRESULT OleSaveToStream(IPersistStream* pPStm, IStream* pStm);
// The same for an object that offers IPersistStreamInit only (the first four
// slots of both interfaces agree, so the platform accepts either).
HRESULT OleSaveToStream(IPersistStreamInit* pPStm, IStream* pStm);

// Reads the class identifier, creates the object (REGDB_E_CLASSNOTREG for the
// null class identifier or an unregistered class), has it load the rest of its
// data through IPersistStream (or IPersistStreamInit) and answers the interface
// iidInterface. *ppvObj is null on failure.
HRESULT OleLoadFromStream(IStream* pStm, REFIID iidInterface, void** ppvObj);
