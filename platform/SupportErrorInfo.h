#pragma once
// ISupportErrorInfo for a class whose own interface reports rich errors.

#include "platform/ErrorInfo.h"

template <const IID* piid>
class ISupportErrorInfoImpl : public ISupportErrorInfo {
 public:
  // S_OK for the class's own interface, S_FALSE for any other.
  HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == *piid ? S_OK : S_FALSE; }
};
