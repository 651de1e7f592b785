/*
 * Reads and writes the fields of a stream record, and hands whole child records to the child's own
 * IPersistStreamInit. Numbers go through fixed-width little-endian helpers, a version travels as
 * the bit pattern of its float, and strings use the stream form of CComBSTR. The append functions
 * put versions, strings and GUIDs into a RecordBuffer instead of a stream. The readers of
 * versions, numbers, GUIDs and strings change their out value only on success, so a caller's old
 * value survives a failed read.
 */
#include "server/common/SetupRecord.h"

#include <bit>
#include <cstdint>

#include "platform/ComPtr.h"
#include "platform/StreamIo.h"

namespace server_common {
namespace {

// The persistence of a child object; E_POINTER for none.
HRESULT persistOf(IUnknown* child, CComPtr<IPersistStreamInit>& persist) {
  if (!child) return E_POINTER;
  return child->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist));
}

// A borrowed BSTR, only written and never freed here.
class BorrowedText {
 public:
  // Sets the member directly because the CComBSTR constructor would make a copy.
  explicit BorrowedText(BSTR text) noexcept { view_.m_str = text; }
  // Nulled before view_ is destroyed, or the CComBSTR would free a string that the caller still
  // owns.
  ~BorrowedText() { view_.m_str = nullptr; }
  const CComBSTR& operator*() const noexcept { return view_; }

 private:
  CComBSTR view_;
};

}  // namespace

HRESULT saveChild(IUnknown* child, IStream* stream, BOOL fClearDirty) {
  CComPtr<IPersistStreamInit> persist;
  const HRESULT hr = persistOf(child, persist);
  return FAILED(hr) ? hr : persist->Save(stream, fClearDirty);
}

// The total grows only when both calls succeed, so a failure leaves `size` as it was.
HRESULT addChildSize(IUnknown* child, ULONGLONG& size) {
  CComPtr<IPersistStreamInit> persist;
  ULARGE_INTEGER part{};
  HRESULT hr = persistOf(child, persist);
  if (SUCCEEDED(hr)) hr = persist->GetSizeMax(&part);
  if (SUCCEEDED(hr)) size += part.QuadPart;
  return hr;
}

HRESULT loadChild(IUnknown* child, IStream* stream) {
  CComPtr<IPersistStreamInit> persist;
  const HRESULT hr = persistOf(child, persist);
  return FAILED(hr) ? hr : persist->Load(stream);
}

// S_OK means dirty and S_FALSE unchanged; a missing child or interface gives a failure code, so
// callers must tell three outcomes apart.
HRESULT isChildDirty(IUnknown* child) {
  CComPtr<IPersistStreamInit> persist;
  const HRESULT hr = persistOf(child, persist);
  return FAILED(hr) ? hr : persist->IsDirty();
}

// Version 1.0f has the bits 0x3F800000 and is stored as the bytes 00 00 80 3F.
HRESULT writeVersion(IStream* stream, float version) {
  return writeU32(stream, std::bit_cast<std::uint32_t>(version));
}

HRESULT readVersion(IStream* stream, float newest, float* stored) {
  ULONG bits = 0;
  const HRESULT hr = readU32(stream, &bits);
  if (FAILED(hr)) return hr;
  const float version = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
  // A NaN compares false to everything: refuse it as unknown, like a newer version.
  if (!(version <= newest)) return E_FAIL;
  *stored = version;
  return S_OK;
}

HRESULT writeU16(IStream* stream, USHORT value) { return writeLittleEndian(stream, value, sizeof value); }

HRESULT readU16(IStream* stream, USHORT* value) {
  std::uint64_t bits = 0;
  // The size asked for is that of the target type, so narrowing the 64-bit value loses nothing.
  const HRESULT hr = readLittleEndian(stream, sizeof *value, bits);
  if (SUCCEEDED(hr)) *value = static_cast<USHORT>(bits);
  return hr;
}

HRESULT writeU32(IStream* stream, ULONG value) { return writeLittleEndian(stream, value, sizeof value); }

HRESULT readU32(IStream* stream, ULONG* value) {
  std::uint64_t bits = 0;
  const HRESULT hr = readLittleEndian(stream, sizeof *value, bits);
  if (SUCCEEDED(hr)) *value = static_cast<ULONG>(bits);
  return hr;
}

HRESULT writeGuid(IStream* stream, const GUID& guid) {
  BYTE bytes[16];
  guidToBytes(guid, bytes);
  return writeAll(stream, bytes, sizeof bytes);
}

HRESULT readGuid(IStream* stream, GUID* guid) {
  BYTE bytes[16];
  const HRESULT hr = readExact(stream, bytes, sizeof bytes);
  if (FAILED(hr)) return hr;
  *guid = guidFromBytes(bytes);
  return S_OK;
}

HRESULT writeBytes(IStream* stream, const void* bytes, ULONG size) { return writeAll(stream, bytes, size); }

// Reads and drops the bytes instead of seeking, so a failing read is reported. A size of 40 takes
// chunks of 16, 16 and 8; a size of 0 reads nothing.
HRESULT skipBytes(IStream* stream, ULONG size) {
  BYTE scratch[16];
  while (size > 0) {
    const ULONG chunk = size < sizeof scratch ? size : static_cast<ULONG>(sizeof scratch);
    const HRESULT hr = readExact(stream, scratch, chunk);
    if (FAILED(hr)) return hr;
    size -= chunk;
  }
  return S_OK;
}

HRESULT writeString(IStream* stream, BSTR text) { return (*BorrowedText(text)).WriteToStream(stream); }

void appendVersion(RecordBuffer& record, float version) {
  record.u32le(std::bit_cast<std::uint32_t>(version));
}

void appendString(RecordBuffer& record, BSTR text) { (*BorrowedText(text)).AppendToRecord(record); }

void appendGuid(RecordBuffer& record, const GUID& guid) { guidToBytes(guid, record.extend(16)); }

HRESULT readString(IStream* stream, CComBSTR& text) {
  // Read into a local first, so `text` is replaced only by a complete string.
  CComBSTR read;
  const HRESULT hr = read.ReadFromStream(stream);
  if (FAILED(hr)) return hr;
  text = std::move(read);
  return S_OK;
}

}  // namespace server_common
