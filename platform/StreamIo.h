#pragma once
// Whole reads and writes on a stream, for record readers and writers: a read
// that runs short is E_FAIL, a failing stream call is answered unchanged.

#include <span>
#include <vector>

#include "platform/Stream.h"

HRESULT readExact(ISequentialStream* stream, void* buffer, ULONG size);
HRESULT writeAll(ISequentialStream* stream, const void* buffer, ULONG size);
HRESULT writeAll(ISequentialStream* stream, std::span<const BYTE> bytes);

// The copy loop of IStream::CopyTo: up to `cb` bytes from `from` into `to`.
HRESULT copyStream(ISequentialStream* from, ISequentialStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                   ULARGE_INTEGER* pcbWritten);

// A CoTaskMemAlloc copy of `name` for STATSTG::pwcsName; null when out of memory.
LPOLESTR taskMemString(std::u16string_view name);
