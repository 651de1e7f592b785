#pragma once
// What the test server library offers, shared by the library and its tests.

#include "platform/Unknown.h"

inline constexpr CLSID CLSID_TestCalculator = makeGuid("{C3C3C3C3-0000-4000-8000-000000000001}");
// In the object map without a creation function: registered only.
inline constexpr CLSID CLSID_TestRegisteredOnly = makeGuid("{C3C3C3C3-0000-4000-8000-000000000002}");
inline constexpr GUID LIBID_TestServer = makeGuid("{C3C3C3C3-0000-4000-8000-0000000000FF}");

struct ITestCalculator : IUnknown {
  QRN_INTERFACE_IID("{C3C3C3C3-0000-4000-8000-000000000010}");
  virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
  // How many times the object was put into its running state.
  virtual HRESULT RunCount(LONG* count) = 0;
};
