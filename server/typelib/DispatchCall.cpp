#include "server/typelib/DispatchCall.h"

#include "platform/SafeArray.h"

namespace {

// Arguments passed as a reference to another VARIANT count as that VARIANT.
const VARIANT& plain(const VARIANT& arg) {
  const VARIANT* v = &arg;
  while (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  return *v;
}

VARTYPE coercedType(DispatchType type) {
  switch (type) {
    case DispatchType::Short:
      return VT_I2;
    case DispatchType::Long:
      return VT_I4;
    case DispatchType::Enum:
      return VT_I4;
    case DispatchType::Hresult:
      return VT_I4;
    case DispatchType::Bool:
      return VT_BOOL;
    case DispatchType::Bstr:
      return VT_BSTR;
    case DispatchType::Variant:
      return VT_VARIANT;
    case DispatchType::BstrArray:
      return VT_ARRAY | VT_BSTR;
    default:
      return VT_EMPTY;
  }
}

// The IUnknown inside an interface argument; null for empty, null and nothing-references.
HRESULT unknownOf(const VARIANT& arg, IUnknown** unknown) {
  switch (arg.vt) {
    case VT_EMPTY:
    case VT_NULL:
      *unknown = nullptr;
      return S_OK;
    case VT_UNKNOWN:
      *unknown = arg.punkVal;
      return S_OK;
    case VT_DISPATCH:
      *unknown = arg.pdispVal;
      return S_OK;
    case VT_BYREF | VT_UNKNOWN:
      if (!arg.ppunkVal) break;
      *unknown = *arg.ppunkVal;
      return S_OK;
    case VT_BYREF | VT_DISPATCH:
      if (!arg.ppdispVal) break;
      *unknown = *arg.ppdispVal;
      return S_OK;
    default:
      break;
  }
  return DISP_E_TYPEMISMATCH;
}

}  // namespace

DispatchCall::DispatchCall(const DispatchMember& member, DISPPARAMS* params, LCID lcid)
    : member_(member), params_(params), lcid_(lcid) {}

DispatchCall::~DispatchCall() {
  for (auto& slot : slots_) VariantClear(&slot);
  for (IUnknown* unknown : held_)
    if (unknown) unknown->Release();
  VariantClear(&result_);
}

HRESULT DispatchCall::bind(bool propertyPut, UINT* argError) {
  if (member_.paramCount > kMaxParams) return E_UNEXPECTED;
  std::size_t visible = member_.paramCount;
  if (visible && member_.params[visible - 1].direction == DispatchDirection::RetVal) --visible;
  if (const HRESULT hr = mapArguments(propertyPut, visible); FAILED(hr)) return hr;
  for (std::size_t i = 0; i < visible; ++i) {
    const DispatchParam& param = member_.params[i];
    const HRESULT hr =
        param.direction == DispatchDirection::In ? bindIn(i, *args_[i]) : bindReference(i, *args_[i]);
    if (FAILED(hr)) {
      if (argError) *argError = argIndex_[i];
      return hr;
    }
  }
  return S_OK;
}

// Automation passes positional arguments last to first after the named ones;
// a property put names its value DISPID_PROPERTYPUT.
HRESULT DispatchCall::mapArguments(bool propertyPut, std::size_t visible) {
  const UINT count = params_->cArgs;
  const UINT named = params_->cNamedArgs;
  if (named > count || (count && !params_->rgvarg) || (named && !params_->rgdispidNamedArgs))
    return E_INVALIDARG;
  if (count != visible) return DISP_E_BADPARAMCOUNT;
  const bool namesValue = named && params_->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
  if (propertyPut != namesValue) return DISP_E_PARAMNOTFOUND;
  for (UINT j = 0; j < named; ++j) {
    const DISPID id = params_->rgdispidNamedArgs[j];
    std::size_t position = visible - 1;
    if (id == DISPID_PROPERTYPUT) {
      if (j != 0) return DISP_E_PARAMNOTFOUND;
    } else if (id < 0 || static_cast<std::size_t>(id) >= visible) {
      return DISP_E_PARAMNOTFOUND;
    } else {
      position = static_cast<std::size_t>(id);
    }
    if (args_[position]) return DISP_E_PARAMNOTFOUND;
    args_[position] = &params_->rgvarg[j];
    argIndex_[position] = j;
  }
  const UINT positional = count - named;
  for (UINT p = 0; p < positional; ++p) {
    if (args_[p]) return DISP_E_PARAMNOTFOUND;
    args_[p] = &params_->rgvarg[count - 1 - p];
    argIndex_[p] = count - 1 - p;
  }
  for (std::size_t i = 0; i < visible; ++i)
    if (!args_[i]) return DISP_E_PARAMNOTFOUND;
  return S_OK;
}

HRESULT DispatchCall::bindIn(std::size_t i, const VARIANT& raw) {
  const DispatchParam& param = member_.params[i];
  const VARIANT& arg = plain(raw);
  switch (param.type) {
    case DispatchType::Variant:
      return VariantCopyInd(&slots_[i], &arg);
    case DispatchType::Interface: {
      IUnknown* unknown = nullptr;
      if (FAILED(unknownOf(arg, &unknown))) return DISP_E_TYPEMISMATCH;
      if (!unknown) return S_OK;
      return SUCCEEDED(param.query(unknown, &held_[i])) && held_[i] ? S_OK : DISP_E_TYPEMISMATCH;
    }
    case DispatchType::Bytes:
      if (arg.vt == (VT_BYREF | VT_UI1) && arg.pbVal) {
        targets_[i] = arg.pbVal;
        return S_OK;
      }
      if (arg.vt == (VT_ARRAY | VT_UI1) && arg.parray) {
        targets_[i] = arg.parray->pvData;
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
    case DispatchType::Hresult:
      if (arg.vt == VT_ERROR) {
        slots_[i].vt = VT_I4;
        slots_[i].lVal = arg.scode;
        return S_OK;
      }
      break;
    case DispatchType::Unsupported:
      return DISP_E_BADVARTYPE;
    default:
      break;
  }
  const HRESULT hr = VariantChangeTypeEx(&slots_[i], &arg, lcid_, 0, coercedType(param.type));
  if (hr == DISP_E_OVERFLOW || SUCCEEDED(hr)) return hr;
  return DISP_E_TYPEMISMATCH;
}

// [out] and [in, out] arguments must be references of exactly the parameter's type.
HRESULT DispatchCall::bindReference(std::size_t i, const VARIANT& arg) {
  const DispatchType type = member_.params[i].type;
  const bool matches = arg.vt == (VT_BYREF | coercedType(type)) ||
                       (type == DispatchType::Hresult && arg.vt == (VT_BYREF | VT_ERROR));
  if (!matches || type == DispatchType::Unsupported || !arg.byref) return DISP_E_TYPEMISMATCH;
  targets_[i] = arg.byref;
  return S_OK;
}

void DispatchCall::takeResult(VARIANT* result) {
  if (result) {
    *result = result_;
    result_ = VARIANT{};
  }
  VariantClear(&result_);
}

VARIANT& DispatchCall::freshResult(VARTYPE vt) {
  VariantClear(&result_);
  result_.vt = vt;
  return result_;
}

void DispatchCall::setResultShort(SHORT value) { freshResult(VT_I2).iVal = value; }
void DispatchCall::setResultLong(LONG value) { freshResult(VT_I4).lVal = value; }
void DispatchCall::setResultBool(VARIANT_BOOL value) { freshResult(VT_BOOL).boolVal = value; }
void DispatchCall::setResultBstr(BSTR value) { freshResult(VT_BSTR).bstrVal = value; }
void DispatchCall::setResultDispatch(IDispatch* value) { freshResult(VT_DISPATCH).pdispVal = value; }
void DispatchCall::setResultUnknown(IUnknown* value) { freshResult(VT_UNKNOWN).punkVal = value; }

void DispatchCall::setResultVariant(const VARIANT& value) {
  VariantClear(&result_);
  result_ = value;
}
