/*
 * Builds whole-record transfers on top of single Read and Write calls, whose success may still
 * cover fewer bytes than asked. The little-endian functions pack a number through a small byte
 * buffer and pass it to readExact or writeAll, so they share the same short-transfer errors.
 * copyStream loops over blocks and tolerates an early end of the source, while taskMemString makes
 * names that outlive their source.
 */
#include "platform/StreamIo.h"

#include <cstring>

#include "platform/TaskMem.h"

HRESULT readExact(ISequentialStream* stream, void* buffer, ULONG size) {
  if (!stream) return E_POINTER;
  ULONG got = 0;
  const HRESULT hr = stream->Read(buffer, size, &got);
  if (FAILED(hr)) return hr;
  // A short read fails even if the stream reported success; the buffer may then hold the bytes
  // that did arrive.
  return got == size ? S_OK : E_FAIL;
}

HRESULT writeAll(ISequentialStream* stream, const void* buffer, ULONG size) {
  if (!stream) return E_POINTER;
  ULONG written = 0;
  const HRESULT hr = stream->Write(buffer, size, &written);
  if (FAILED(hr)) return hr;
  return written == size ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT writeAll(ISequentialStream* stream, std::span<const BYTE> bytes) {
  return writeAll(stream, bytes.data(), static_cast<ULONG>(bytes.size()));
}

HRESULT readLittleEndian(ISequentialStream* stream, UINT width, std::uint64_t& value) {
  if (width == 0 || width > 8) return E_INVALIDARG;
  BYTE bytes[8];
  const HRESULT hr = readExact(stream, bytes, width);
  if (FAILED(hr)) return hr;
  std::uint64_t bits = 0;
  // The first byte is the lowest: 34 12 (hex) with width 2 gives 0x1234. Each byte is widened
  // first, since a shift of up to 56 bits would not fit an int.
  for (UINT i = 0; i < width; ++i) bits |= std::uint64_t{bytes[i]} << (8 * i);
  // Set only after a full read, so a failure leaves the caller's value alone.
  value = bits;
  return S_OK;
}

HRESULT writeLittleEndian(ISequentialStream* stream, std::uint64_t value, UINT width) {
  if (width == 0 || width > 8) return E_INVALIDARG;
  BYTE bytes[8];
  for (UINT i = 0; i < width; ++i) bytes[i] = static_cast<BYTE>(value >> (8 * i));
  return writeAll(stream, bytes, width);
}

HRESULT copyStream(ISequentialStream* from, ISequentialStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                   ULARGE_INTEGER* pcbWritten) {
  ULONGLONG totalRead = 0, totalWritten = 0;
  HRESULT hr = S_OK;
  BYTE buffer[64 * 1024];
  while (totalRead < cb.QuadPart) {
    const ULONGLONG left = cb.QuadPart - totalRead;
    const ULONG want = static_cast<ULONG>(left < sizeof buffer ? left : sizeof buffer);
    ULONG got = 0;
    hr = from->Read(buffer, want, &got);
    // No bytes means the source has ended. That is not an error: the copy answers S_OK and the
    // totals show how far it got.
    if (FAILED(hr) || got == 0) break;
    totalRead += got;
    ULONG written = 0;
    hr = to->Write(buffer, got, &written);
    // Added before the failure check, so the total includes bytes a failing Write reports.
    totalWritten += written;
    if (FAILED(hr)) break;
    if (written < got) {
      hr = STG_E_MEDIUMFULL;
      break;
    }
  }
  if (pcbRead) pcbRead->QuadPart = totalRead;
  if (pcbWritten) pcbWritten->QuadPart = totalWritten;
  // Other success codes, such as S_FALSE from a read at the end, become S_OK.
  return FAILED(hr) ? hr : S_OK;
}

LPOLESTR taskMemString(std::u16string_view name) {
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
  if (!copy) return nullptr;
  std::memcpy(copy, name.data(), name.size() * sizeof(OLECHAR));
  copy[name.size()] = 0;
  return copy;
}
