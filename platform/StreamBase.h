#pragma once
// What the platform's own streams share: their interfaces, CopyTo through
// Read and Write, and no region locking or transactions.

#include <optional>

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

 protected:
  // Where a seek by `move` from `origin` lands in a stream of `size` bytes
  // whose position is `position`: nothing for an unknown origin or a place
  // before the start or past `limit`.
  static std::optional<ULONGLONG> seekTarget(DWORD origin, LONGLONG move, ULONGLONG position, ULONGLONG size,
                                             ULONGLONG limit) {
    ULONGLONG base = 0;
    switch (origin) {
      case STREAM_SEEK_SET:
        break;
      case STREAM_SEEK_CUR:
        base = position;
        break;
      case STREAM_SEEK_END:
        base = size;
        break;
      default:
        return std::nullopt;
    }
    // In unsigned steps, so that no sum or negation can overflow.
    if (move < 0) {
      const ULONGLONG back = static_cast<ULONGLONG>(-(move + 1)) + 1;
      if (back > base || base - back > limit) return std::nullopt;
      return base - back;
    }
    const ULONGLONG forward = static_cast<ULONGLONG>(move);
    if (base > limit || forward > limit - base) return std::nullopt;
    return base + forward;
  }
};
