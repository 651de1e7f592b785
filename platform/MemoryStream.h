#pragma once
// A stream over bytes in memory, with the platform's memory-stream behaviour:
// it grows on write, may be positioned past its end (a read there gives 0
// bytes, a write fills the gap with zeros), refuses positions below 0 and above
// 4 GiB - 1, and its clones share the bytes but keep their own position.

#include <memory>

#include "platform/StreamBase.h"
#include "platform/StreamBytes.h"

class MemoryStream final : public StreamBase {
 public:
  // A new stream with one reference, positioned at `position`.
  static IStream* create(std::shared_ptr<StreamBytes> bytes, ULONGLONG position = 0);
  // The stream behind `stream` when it is a memory stream, else null.
  static MemoryStream* from(IStream* stream);

  StreamBytes& backing() { return *bytes_; }
  // Room for `size` bytes in all, so that writes up to there do not move the
  // bytes; the stream itself does not change. A size it cannot hold is ignored.
  void Reserve(ULONGLONG size);

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
  HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
  HRESULT SetSize(ULARGE_INTEGER libNewSize) override;
  HRESULT Commit(DWORD grfCommitFlags) override;
  HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
  HRESULT Clone(IStream** ppstm) override;

 private:
  MemoryStream(std::shared_ptr<StreamBytes> bytes, ULONGLONG position);
  // Makes room for `size` bytes; false when that is too large.
  bool ensureSize(std::vector<BYTE>& data, ULONGLONG size);
  // Puts `count` bytes at `position`; false when the stream would be too large.
  bool writeAt(std::vector<BYTE>& data, ULONGLONG position, const BYTE* bytes, ULONG count);

  std::shared_ptr<StreamBytes> bytes_;
  ULONGLONG position_;
};
