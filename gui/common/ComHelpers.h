#pragma once
// The GUI's side of the COM boundary: a raising check for the calls that the
// handlers wrap (they catch ComError and pick their message by its code), and
// conversions between the server's BSTRs and VARIANTs and Qt's text.

#include <QString>
#include <exception>

#include "platform/ComBSTR.h"
#include "platform/HResult.h"
#include "platform/Variant.h"

namespace qrn::gui {

class ComError : public std::exception {
 public:
  explicit ComError(HRESULT code) noexcept : code_(code) {}
  HRESULT code() const noexcept { return code_; }
  const char* what() const noexcept override { return "COM call failed"; }

 private:
  HRESULT code_;
};

// Raises ComError for a failed HRESULT; calls made "directly" test theirs instead.
inline void check(HRESULT hr) {
  if (FAILED(hr)) throw ComError(hr);
}
// Raises ComError(E_POINTER) for a null interface pointer.
template <typename T>
T* checkPointer(T* pointer) {
  if (!pointer) throw ComError(E_POINTER);
  return pointer;
}

// A null BSTR is empty text.
QString toQString(BSTR text);
QString toQString(const CComBSTR& text);
// Empty text becomes an empty (not null) BSTR.
CComBSTR toBstr(const QString& text);

// The value as text in the C locale ("." as the decimal point, booleans
// "True" and "False"); empty when it has no text form.
QString variantText(const VARIANT& value);

}  // namespace qrn::gui
