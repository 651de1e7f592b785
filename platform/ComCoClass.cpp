/*
 * Publishes rich error information for the calling thread and hands back the HRESULT that the
 * failing method should return. The string table variant looks up its text and then goes through
 * ComReportError.
 */
#include "platform/ComCoClass.h"

#include "platform/ComRuntime.h"
#include "platform/ErrorInfo.h"
#include "platform/TaskMem.h"

namespace {
constexpr std::size_t kMaxStringTableText = 1024;
constexpr char16_t kUnknownError[] = u"Unknown Error";

// Owns a ProgID answered by ProgIDFromCLSID.
class TaskString {
 public:
  ~TaskString() { CoTaskMemFree(text_); }
  LPOLESTR* Out() { return &text_; }
  LPOLESTR Get() const { return text_; }

 private:
  LPOLESTR text_ = nullptr;
};
}  // namespace

HRESULT ComReportError(REFCLSID clsid, LPCOLESTR text, DWORD helpContext, LPCOLESTR helpFile, REFIID iid,
                       HRESULT hRes) {
  // Only 0 is replaced, so that reporting an error does not return S_OK.
  if (hRes == 0) hRes = E_FAIL;
  ICreateErrorInfo* create = nullptr;
  // Error information is best effort: if it cannot be created, the caller still gets its HRESULT.
  if (FAILED(CreateErrorInfo(&create)) || !create) return hRes;
  TaskString progId;
  // Resetting the pointer after a failure means that no source is set and the destructor has
  // nothing to free.
  if (FAILED(ProgIDFromCLSID(clsid, progId.Out()))) *progId.Out() = nullptr;
  create->SetGUID(iid);
  if (progId.Get()) create->SetSource(progId.Get());
  create->SetDescription(const_cast<LPOLESTR>(text));
  if (helpFile && helpContext != 0) {
    create->SetHelpFile(const_cast<LPOLESTR>(helpFile));
    create->SetHelpContext(helpContext);
  }
  IErrorInfo* info = nullptr;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) && info) {
    SetErrorInfo(0, info);
    // SetErrorInfo holds its own reference, so the local one is given back.
    info->Release();
  }
  create->Release();
  return hRes;
}

HRESULT ComReportErrorFromString(REFCLSID clsid, UINT stringId, DWORD helpContext, LPCOLESTR helpFile,
                                 REFIID iid, HRESULT hRes) {
  // String 0x65 gives 0x80040065. This is settled before the try block so that the handler can
  // return it when copying the text runs out of memory.
  if (hRes == 0) hRes = hresultOf(0x80040000u + stringId);
  try {
    const std::u16string* found = CComModule::instance().Resources().FindString(stringId);
    const std::u16string text = found ? found->substr(0, kMaxStringTableText) : std::u16string(kUnknownError);
    return ComReportError(clsid, text.c_str(), helpContext, helpFile, iid, hRes);
  } catch (const std::bad_alloc&) {
    return hRes;
  }
}
