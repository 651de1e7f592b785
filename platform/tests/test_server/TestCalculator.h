#pragma once
// The test server's one creatable class: adds numbers and counts OleRun calls.

#include "platform/ComCoClass.h"
#include "platform/ComObject.h"
#include "platform/ComRuntime.h"
#include "platform/tests/test_server/TestServerInterfaces.h"

class CTestCalculator : public CComObjectRootEx<CComSingleThreadModel>,
                        public CComCoClass<CTestCalculator, &CLSID_TestCalculator>,
                        public ITestCalculator,
                        public IRunnableObject {
 public:
  QRN_COM_MAP(ITestCalculator, IRunnableObject)

  HRESULT Add(LONG a, LONG b, LONG* sum) override {
    if (!sum) return E_POINTER;
    *sum = a + b;
    return S_OK;
  }
  HRESULT RunCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = runs_;
    return S_OK;
  }

  HRESULT GetRunningClass(CLSID* lpClsid) override {
    if (!lpClsid) return E_INVALIDARG;
    *lpClsid = CLSID_TestCalculator;
    return S_OK;
  }
  HRESULT Run(LPBINDCTX) override {
    ++runs_;
    return S_OK;
  }
  BOOL IsRunning() override { return runs_ > 0; }
  HRESULT LockRunning(BOOL, BOOL) override { return S_OK; }
  HRESULT SetContainedObject(BOOL) override { return S_OK; }

 private:
  LONG runs_ = 0;
};
