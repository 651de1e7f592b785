#pragma once
// What late-bound calls need to know of a dual interface: its members with
// their DISPIDs, invoke kinds and parameter types, and a thunk per member that
// calls the vtable method. The tables are generated from the IDL.

#include <cstddef>

#include "platform/Dispatch.h"

class DispatchCall;

enum class DispatchKind { Method, PropertyGet, PropertyPut };

// How an argument travels in a VARIANT. Unsupported marks a parameter without
// a VARIANT form (a GUID); its member can be called only through the vtable.
enum class DispatchType {
  Short,
  Long,
  Bool,
  Bstr,
  Variant,
  Hresult,
  Enum,
  Interface,
  BstrArray,
  Bytes,
  Unsupported
};

enum class DispatchDirection { In, Out, InOut, RetVal };

struct DispatchParam {
  const char16_t* name;
  DispatchType type;
  DispatchDirection direction;
  // An interface parameter's type derives from IDispatch (VT_DISPATCH rather than VT_UNKNOWN).
  bool dispatchable;
  // For [in] interfaces: queries the argument for the parameter's interface.
  HRESULT (*query)(IUnknown* from, IUnknown** held);
};

using DispatchThunk = HRESULT (*)(void* self, DispatchCall& call);

struct DispatchMember {
  const char16_t* name;
  DISPID dispid;
  DispatchKind kind;
  const DispatchParam* params;
  std::size_t paramCount;
  DispatchThunk thunk;  // null when a parameter is Unsupported
  const char16_t* helpString;
};

struct DispatchInterface {
  const char16_t* name;
  const IID* iid;
  const DispatchMember* members;
  std::size_t memberCount;
};
