#pragma once
// A stream that keeps nothing and counts what is written to it: the size a
// record would take, found by writing it, for a writer that has no other way
// to tell. Reads find nothing.

#include "platform/StreamBase.h"

class CountingStream final : public StreamBase {
 public:
  // A new stream with one reference, empty and positioned at 0.
  static IStream* create();

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
  HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
  HRESULT SetSize(ULARGE_INTEGER libNewSize) override;
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
  HRESULT Clone(IStream** ppstm) override;

 private:
  CountingStream() = default;

  ULONGLONG size_ = 0;
  ULONGLONG position_ = 0;
};
