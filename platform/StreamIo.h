#pragma once
// Whole reads and writes on a stream, for record readers and writers: a read
// that runs short is E_FAIL, a failing stream call is answered unchanged.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Stream.h"

HRESULT readExact(ISequentialStream* stream, void* buffer, ULONG size);
HRESULT writeAll(ISequentialStream* stream, const void* buffer, ULONG size);
HRESULT writeAll(ISequentialStream* stream, std::span<const BYTE> bytes);

// A number of `width` bytes (1 to 8), little-endian, as records store them.
HRESULT readLittleEndian(ISequentialStream* stream, UINT width, std::uint64_t& value);
HRESULT writeLittleEndian(ISequentialStream* stream, std::uint64_t value, UINT width);

// The copy loop of IStream::CopyTo: up to `cb` bytes from `from` into `to`.
HRESULT copyStream(ISequentialStream* from, ISequentialStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                   ULARGE_INTEGER* pcbWritten);

// A CoTaskMemAlloc copy of `name` for STATSTG::pwcsName; null when out of memory.
LPOLESTR taskMemString(std::u16string_view name);
