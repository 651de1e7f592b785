#pragma once
// The state one engine object shares with the module and enumerator objects
// it hands out; each engine has its own, so engines never share anything.

#include <exception>
#include <memory>
#include <new>

#include "engine/EngineState.h"
#include "platform/Bstr.h"

struct EngineCore {
  // Null while no image is loaded.
  std::unique_ptr<EngineState> state;
  // The module image IsModuleImage read last: a load of the same bytes takes
  // it without checking and reading them again.
  std::shared_ptr<const FlashImage> tested;
};

// Runs a method body; exceptions never cross the interface.
template <class Body>
HRESULT guardedCall(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

inline VARIANT_BOOL variantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// A BSTR copy of the text; E_OUTOFMEMORY when it cannot be made.
inline HRESULT answerText(std::u16string_view text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}
