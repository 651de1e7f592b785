#pragma once
// The type library as data: its identity, every interface with its members in
// vtable order, and every class with what its registration writes. Generated
// from the IDL together with the interface header.

#include <cstddef>
#include <span>

#include "server/typelib/DispatchTable.h"

struct InterfaceInfo {
  const char16_t* name;
  const IID* iid;
  bool dual;
  bool hidden;
  const char16_t* helpString;
  const char16_t* const* vtableMembers;  // C++ method names after the base interface's
  std::size_t vtableMemberCount;
  const DispatchInterface* dispatch;  // null for custom interfaces
};

struct CoclassInfo {
  const char16_t* name;
  const CLSID* clsid;
  const char16_t* description;
  const char16_t* progId;
  const char16_t* versionIndependentProgId;
  const char16_t* threadingModel;
  int scriptId;
  bool creatable;
  bool writesCurVer;
  bool writesProgrammable;
  bool writesTypeLib;
  const IID* defaultInterface;
};

struct TypeLibraryInfo {
  const char16_t* name;
  const GUID* libid;
  WORD majorVersion;
  WORD minorVersion;
  LCID lcid;
  const char16_t* helpString;
  std::span<const InterfaceInfo> interfaces;
  std::span<const CoclassInfo> coclasses;  // in object-map order
};

const TypeLibraryInfo& serverTypeLibrary();
