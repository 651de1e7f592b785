/*
 * Implements the stream calls over a byte vector that clones share, with a position each stream
 * keeps for itself. Each call that touches the bytes asks the shared backing for them afresh, and
 * a null answer means they are gone and ends the call with STG_E_REVERTED. Write and SetSize also
 * ask whether the backing is writable, then announce the change before touching the bytes and
 * report it once it has succeeded.
 */
#include "platform/MemoryStream.h"

#include <cstring>
#include <limits>
#include <new>

#include "platform/StreamIo.h"

namespace {
// Memory streams keep 32-bit sizes, as the platform's do.
constexpr ULONGLONG kMaxSize = std::numeric_limits<ULONG>::max();
}  // namespace

MemoryStream::MemoryStream(std::shared_ptr<StreamBytes> bytes, ULONGLONG position)
    : bytes_(std::move(bytes)), position_(position) {}

IStream* MemoryStream::create(std::shared_ptr<StreamBytes> bytes, ULONGLONG position) {
  return new (std::nothrow) MemoryStream(std::move(bytes), position);
}

// Adds no reference: the result lives only as long as the caller's `stream`.
MemoryStream* MemoryStream::from(IStream* stream) { return dynamic_cast<MemoryStream*>(stream); }

// Only grows: a smaller size leaves the data alone, so an overwrite in the middle keeps the tail.
bool MemoryStream::ensureSize(std::vector<BYTE>& data, ULONGLONG size) {
  if (size > kMaxSize) return false;
  if (size <= data.size()) return true;
  try {
    data.resize(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// A write at the end appends (growing as a vector does, without zeroing the
// new bytes first); one inside overwrites and grows as far as it reaches.
bool MemoryStream::writeAt(std::vector<BYTE>& data, ULONGLONG position, const BYTE* bytes, ULONG count) {
  // With 4 bytes held, writing 2 at position 10 grows the data to 12 and leaves bytes 4 to 9 zero.
  if (position != data.size()) {
    if (!ensureSize(data, position + count)) return false;
    std::memcpy(data.data() + position, bytes, count);
    return true;
  }
  if (position + count > kMaxSize) return false;
  try {
    data.insert(data.end(), bytes, bytes + count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void MemoryStream::Reserve(ULONGLONG size) {
  std::vector<BYTE>* data = bytes_->bytes();
  if (!data || size > kMaxSize) return;
  // Running out of memory is swallowed here, since a later write grows the bytes itself and
  // reports its own failure.
  try {
    data->reserve(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
  }
}

HRESULT MemoryStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (pcbRead) *pcbRead = 0;
  if (!pv && cb > 0) return STG_E_INVALIDPOINTER;
  std::vector<BYTE>* data = bytes_->bytes();
  if (!data) return STG_E_REVERTED;
  ULONG count = 0;
  // A short read still succeeds: with 3 bytes left and 10 asked for, 3 are copied and *pcbRead
  // tells the caller.
  if (position_ < data->size()) {
    const ULONGLONG left = data->size() - position_;
    count = static_cast<ULONG>(left < cb ? left : cb);
    std::memcpy(pv, data->data() + position_, count);
  }
  position_ += count;
  if (pcbRead) *pcbRead = count;
  return S_OK;
}

HRESULT MemoryStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
  if (pcbWritten) *pcbWritten = 0;
  if (!pv && cb > 0) return STG_E_INVALIDPOINTER;
  std::vector<BYTE>* data = bytes_->bytes();
  if (!data) return STG_E_REVERTED;
  if (!bytes_->writable()) return STG_E_ACCESSDENIED;
  // Returns before the growth in writeAt, so an empty write past the end does not lengthen the
  // stream.
  if (cb == 0) return S_OK;
  bytes_->changing();
  if (!writeAt(*data, position_, static_cast<const BYTE*>(pv), cb)) return STG_E_MEDIUMFULL;
  // Moves only after the bytes are in, so a failed write leaves the position where it was.
  position_ += cb;
  if (pcbWritten) *pcbWritten = cb;
  bytes_->changed();
  return S_OK;
}

HRESULT MemoryStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) {
  const std::vector<BYTE>* data = bytes_->bytes();
  if (!data) return STG_E_REVERTED;
  const std::optional<ULONGLONG> target =
      seekTarget(dwOrigin, dlibMove.QuadPart, position_, data->size(), kMaxSize);
  if (!target) return STG_E_INVALIDFUNCTION;
  position_ = *target;
  if (plibNewPosition) plibNewPosition->QuadPart = position_;
  return S_OK;
}

// The position stays put even when the stream shrinks below it; the next read then gives 0 bytes.
HRESULT MemoryStream::SetSize(ULARGE_INTEGER libNewSize) {
  std::vector<BYTE>* data = bytes_->bytes();
  if (!data) return STG_E_REVERTED;
  if (!bytes_->writable()) return STG_E_ACCESSDENIED;
  if (libNewSize.QuadPart > kMaxSize) return STG_E_INVALIDFUNCTION;
  bytes_->changing();
  try {
    data->resize(static_cast<std::size_t>(libNewSize.QuadPart), 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  bytes_->changed();
  return S_OK;
}

HRESULT MemoryStream::Commit(DWORD) { return bytes_->bytes() ? bytes_->commit() : STG_E_REVERTED; }

HRESULT MemoryStream::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
  if (!pstatstg) return STG_E_INVALIDPOINTER;
  const std::vector<BYTE>* data = bytes_->bytes();
  if (!data) return STG_E_REVERTED;
  *pstatstg = STATSTG{};
  pstatstg->type = STGTY_STREAM;
  pstatstg->cbSize.QuadPart = data->size();
  pstatstg->grfMode = bytes_->mode();
  const std::u16string name = bytes_->name();
  if (!(grfStatFlag & STATFLAG_NONAME) && !name.empty()) {
    // The name is a separate allocation that the caller has to free.
    pstatstg->pwcsName = taskMemString(name);
    if (!pstatstg->pwcsName) return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

HRESULT MemoryStream::Clone(IStream** ppstm) {
  if (!ppstm) return STG_E_INVALIDPOINTER;
  *ppstm = nullptr;
  if (!bytes_->bytes()) return STG_E_REVERTED;
  *ppstm = create(bytes_, position_);
  return *ppstm ? S_OK : E_OUTOFMEMORY;
}
