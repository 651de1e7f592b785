#pragma once
// A stream over a byte vector for the persistence tests, which can be told to
// fail: after a number of bytes written, or with a read error code.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/HResult.h"
#include "platform/Stream.h"

class TestStream final : public IStream {
 public:
  explicit TestStream(std::vector<BYTE> bytes = {}) : bytes(std::move(bytes)) {}

  std::vector<BYTE> bytes;
  std::size_t position = 0;
  std::size_t writeLimit = static_cast<std::size_t>(-1);  // bytes accepted before writes fail
  HRESULT readFailure = S_OK;                             // answered by every Read when set

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the test's stack: counting only.
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (readFailure != S_OK) return readFailure;
    const std::size_t count = std::min<std::size_t>(cb, bytes.size() - std::min(position, bytes.size()));
    if (count) std::memcpy(pv, bytes.data() + position, count);
    position += count;
    if (pcbRead) *pcbRead = static_cast<ULONG>(count);
    return S_OK;
  }
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (bytes.size() + cb > writeLimit) return STG_E_MEDIUMFULL;
    const auto* data = static_cast<const BYTE*>(pv);
    if (position + cb > bytes.size()) bytes.resize(position + cb);
    std::copy(data, data + cb, bytes.begin() + static_cast<std::ptrdiff_t>(position));
    position += cb;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    const long long base = origin == STREAM_SEEK_SET   ? 0
                           : origin == STREAM_SEEK_CUR ? static_cast<long long>(position)
                                                       : static_cast<long long>(bytes.size());
    if (base + move.QuadPart < 0) return STG_E_INVALIDFUNCTION;
    position = static_cast<std::size_t>(base + move.QuadPart);
    if (newPosition) newPosition->QuadPart = position;
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

  void rewind() { position = 0; }

 private:
  ULONG references = 1;
};
