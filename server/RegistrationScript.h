#pragma once
// The registrar scripts of the server: one per class, written from the class
// table of the type library, and one for the type library itself.
// %MODULE% stands for the library's path and %MODULEDIR% for its folder.

#include <string>

#include "server/typelib/TypeLibrary.h"

// The class's ProgIDs (versioned and version-independent) and its key under
// CLSID, removed whole on unregistration.
std::string classRegistrationScript(const CoclassInfo& coclass, const GUID& libid);

// HKCR\TypeLib\{LIBID}\<major.minor> with the help string, the library path
// under <lcid>\linux64 (or linux32), FLAGS and HELPDIR, and HKCR\Interface\{IID}
// for every dual interface with the automation marshaler and the library.
std::string typeLibraryRegistrationScript(const TypeLibraryInfo& library);
