/*
 * Tracks a position and a highest extent while bytes are thrown away, so Stat can tell how much a
 * writer produced. Write and Seek move the position, and SetSize sets the extent directly. Read
 * answers success with zero bytes, whatever was written.
 */
#include "platform/CountingStream.h"

#include <algorithm>
#include <limits>
#include <new>

IStream* CountingStream::create() { return new (std::nothrow) CountingStream(); }

HRESULT CountingStream::Read(void*, ULONG, ULONG* pcbRead) {
  if (pcbRead) *pcbRead = 0;
  return S_OK;
}

HRESULT CountingStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
  if (pcbWritten) *pcbWritten = 0;
  if (!pv && cb > 0) return STG_E_INVALIDPOINTER;
  position_ += cb;
  // Rewriting earlier bytes must not add to the size: after writing 100 bytes, seeking to 20 and
  // writing 10, the position is 30 and the size stays 100.
  size_ = std::max(size_, position_);
  if (pcbWritten) *pcbWritten = cb;
  return S_OK;
}

HRESULT CountingStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) {
  const std::optional<ULONGLONG> target =
      seekTarget(dwOrigin, dlibMove.QuadPart, position_, size_, std::numeric_limits<LONGLONG>::max());
  if (!target) return STG_E_INVALIDFUNCTION;
  position_ = *target;
  if (plibNewPosition) plibNewPosition->QuadPart = position_;
  return S_OK;
}

HRESULT CountingStream::SetSize(ULARGE_INTEGER libNewSize) {
  size_ = libNewSize.QuadPart;
  return S_OK;
}

HRESULT CountingStream::Stat(STATSTG* pstatstg, DWORD) {
  if (!pstatstg) return STG_E_INVALIDPOINTER;
  *pstatstg = STATSTG{};
  pstatstg->type = STGTY_STREAM;
  pstatstg->cbSize.QuadPart = size_;
  return S_OK;
}

HRESULT CountingStream::Clone(IStream** ppstm) {
  if (!ppstm) return STG_E_INVALIDPOINTER;
  *ppstm = nullptr;
  return E_NOTIMPL;
}
