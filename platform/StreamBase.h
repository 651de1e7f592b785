#pragma once
// What the platform's own streams share: their interfaces, CopyTo through
// Read and Write, and no region locking or transactions.

#include "platform/RefCounted.h"
#include "platform/Stream.h"
#include "platform/StreamIo.h"

class StreamBase : public RefCounted<IStream> {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return answer<ISequentialStream, IStream>(riid, ppv);
  }
  HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                 ULARGE_INTEGER* pcbWritten) override {
    if (!pstm) return STG_E_INVALIDPOINTER;
    return copyStream(this, pstm, cb, pcbRead, pcbWritten);
  }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
};
