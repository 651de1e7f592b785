#include "server/typelib/Dispatcher.h"

#include <new>
#include <string_view>

#include "platform/ComPtr.h"
#include "platform/ErrorInfo.h"
#include "server/typelib/DispatchCall.h"

namespace {

char16_t foldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool sameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  return true;
}

DISPID parameterId(const DispatchInterface& table, std::u16string_view member, std::u16string_view name) {
  for (std::size_t m = 0; m < table.memberCount; ++m) {
    const DispatchMember& candidate = table.members[m];
    if (!sameName(candidate.name, member)) continue;
    for (std::size_t p = 0; p < candidate.paramCount; ++p)
      if (candidate.params[p].direction != DispatchDirection::RetVal &&
          sameName(candidate.params[p].name, name))
        return static_cast<DISPID>(p);
  }
  return DISPID_UNKNOWN;
}

// A property get also answers a plain method call, as automation clients
// often ask for a value with DISPATCH_METHOD | DISPATCH_PROPERTYGET.
const DispatchMember* findMember(const DispatchInterface& table, DISPID id, WORD flags) {
  const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  for (std::size_t m = 0; m < table.memberCount; ++m) {
    const DispatchMember& member = table.members[m];
    if (member.dispid != id) continue;
    if (put ? member.kind == DispatchKind::PropertyPut
            : (member.kind == DispatchKind::Method && (flags & DISPATCH_METHOD)) ||
                  (member.kind == DispatchKind::PropertyGet &&
                   (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))))
      return &member;
  }
  return nullptr;
}

bool supportsErrorInfo(IUnknown* object, REFIID iid) {
  CComPtr<ISupportErrorInfo> support;
  if (FAILED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))) || !support)
    return false;
  return support->InterfaceSupportsErrorInfo(iid) == S_OK;
}

void fillException(IUnknown* object, REFIID iid, HRESULT failure, EXCEPINFO* exception) {
  *exception = EXCEPINFO{};
  exception->scode = failure;
  if (!supportsErrorInfo(object, iid)) return;
  CComPtr<IErrorInfo> error;
  if (GetErrorInfo(0, &error) != S_OK || !error) return;
  error->GetSource(&exception->bstrSource);
  error->GetDescription(&exception->bstrDescription);
  error->GetHelpFile(&exception->bstrHelpFile);
  error->GetHelpContext(&exception->dwHelpContext);
}

HRESULT invokeMember(const DispatchInterface& table, const DispatchMember& member, void* self,
                     IUnknown* object, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                     EXCEPINFO* exception, UINT* argError) {
  if (!member.thunk) return DISP_E_BADVARTYPE;
  DispatchCall call(member, params, lcid);
  const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  if (const HRESULT hr = call.bind(put, argError); FAILED(hr)) return hr;
  // Whatever error an earlier call left on the thread is not this call's.
  SetErrorInfo(0, nullptr);
  const HRESULT hr = member.thunk(self, call);
  if (FAILED(hr)) {
    if (!exception) return hr;
    fillException(object, *table.iid, hr, exception);
    return DISP_E_EXCEPTION;
  }
  call.takeResult(result);
  return hr;
}

}  // namespace

HRESULT dispatchGetIDsOfNames(const DispatchInterface& table, REFIID riid, LPOLESTR* names, UINT count,
                              DISPID* ids) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!names || !ids || count == 0) return E_INVALIDARG;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (!names[0]) return DISP_E_UNKNOWNNAME;
  for (std::size_t m = 0; m < table.memberCount; ++m) {
    if (!sameName(table.members[m].name, names[0])) continue;
    ids[0] = table.members[m].dispid;
    break;
  }
  if (ids[0] == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
  HRESULT hr = S_OK;
  for (UINT i = 1; i < count; ++i) {
    ids[i] = names[i] ? parameterId(table, names[0], names[i]) : DISPID_UNKNOWN;
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT dispatchInvoke(const DispatchInterface& table, void* self, IUnknown* object, DISPID member,
                       REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* argError) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!params) return E_INVALIDARG;
  const DispatchMember* found = findMember(table, member, flags);
  if (!found) return DISP_E_MEMBERNOTFOUND;
  try {
    return invokeMember(table, *found, self, object, lcid, flags, params, result, exception, argError);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}
