#pragma once
// One late-bound call in progress: binds the caller's VARIANT arguments to a
// member's parameters (coercing [in] values, checking [out] references), hands
// them to the generated thunk, and carries the retval back. Owns every
// coerced copy and queried interface until the call ends.

#include <array>
#include <cstddef>
#include <type_traits>

#include "server/typelib/DispatchTable.h"

class DispatchCall {
 public:
  static constexpr std::size_t kMaxParams = 8;

  DispatchCall(const DispatchMember& member, DISPPARAMS* params, LCID lcid);
  ~DispatchCall();
  DispatchCall(const DispatchCall&) = delete;
  DispatchCall& operator=(const DispatchCall&) = delete;

  // Maps positional and named arguments to parameters and converts them.
  // On a bad argument *argError (when given) receives its index in rgvarg.
  HRESULT bind(bool propertyPut, UINT* argError);
  // Moves the retval to *result; a null result drops it.
  void takeResult(VARIANT* result);

  // Accessors of the generated thunks; the index is the parameter's position.
  SHORT inShort(std::size_t i) const { return slots_[i].iVal; }
  LONG inLong(std::size_t i) const { return slots_[i].lVal; }
  VARIANT_BOOL inBool(std::size_t i) const { return slots_[i].boolVal; }
  BSTR inBstr(std::size_t i) const { return slots_[i].bstrVal; }
  HRESULT inHresult(std::size_t i) const { return slots_[i].lVal; }
  VARIANT inVariant(std::size_t i) const { return slots_[i]; }  // shallow: the call keeps ownership
  BYTE* inBytes(std::size_t i) const { return static_cast<BYTE*>(targets_[i]); }
  template <class T>
  T* inInterface(std::size_t i) const {
    return static_cast<T*>(held_[i]);
  }

  SHORT* refShort(std::size_t i) const { return static_cast<SHORT*>(targets_[i]); }
  LONG* refLong(std::size_t i) const { return static_cast<LONG*>(targets_[i]); }
  VARIANT_BOOL* refBool(std::size_t i) const { return static_cast<VARIANT_BOOL*>(targets_[i]); }
  BSTR* refBstr(std::size_t i) const { return static_cast<BSTR*>(targets_[i]); }
  HRESULT* refHresult(std::size_t i) const { return static_cast<HRESULT*>(targets_[i]); }
  VARIANT* refVariant(std::size_t i) const { return static_cast<VARIANT*>(targets_[i]); }
  SAFEARRAY** refBstrArray(std::size_t i) const { return static_cast<SAFEARRAY**>(targets_[i]); }

  // The setters take over what the method handed out (a BSTR, a reference).
  void setResultShort(SHORT value);
  void setResultLong(LONG value);
  void setResultBool(VARIANT_BOOL value);
  void setResultBstr(BSTR value);
  void setResultVariant(const VARIANT& value);
  template <class T>
  void setResultInterface(T* value) {
    if constexpr (std::is_base_of_v<IDispatch, T>)
      setResultDispatch(value);
    else
      setResultUnknown(value);
  }

 private:
  VARIANT& freshResult(VARTYPE vt);
  void setResultDispatch(IDispatch* value);
  void setResultUnknown(IUnknown* value);
  HRESULT mapArguments(bool propertyPut, std::size_t visible);
  HRESULT bindIn(std::size_t i, const VARIANT& arg);
  HRESULT bindReference(std::size_t i, const VARIANT& arg);

  const DispatchMember& member_;
  DISPPARAMS* params_;
  LCID lcid_;
  std::array<const VARIANT*, kMaxParams> args_{};  // the caller's argument of each parameter
  std::array<UINT, kMaxParams> argIndex_{};        // its index in rgvarg, for puArgErr
  std::array<VARIANT, kMaxParams> slots_{};        // coerced [in] values
  std::array<void*, kMaxParams> targets_{};        // [out] references and byte buffers
  std::array<IUnknown*, kMaxParams> held_{};       // queried [in] interfaces
  VARIANT result_{};
};
