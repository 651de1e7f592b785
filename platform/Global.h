#pragma once
// Global memory blocks (the platform's HGLOBAL) and memory streams over them.
// A handle is our own small block object; calls on a handle that is not a live
// block fail instead of touching memory.

#include <cstddef>

#include "platform/Stream.h"

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;
using SIZE_T = std::size_t;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Blocks always start zeroed. Null when out of memory.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
// The block's bytes (null for an empty or unknown block); counts a lock.
void* GlobalLock(HGLOBAL hMem);
// Non-zero while the block is still locked.
BOOL GlobalUnlock(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
// Null on success, the handle itself when it is no live block.
HGLOBAL GlobalFree(HGLOBAL hMem);

// A stream over hGlobal (its size is the block's size), or over a new empty
// block when hGlobal is null. With fDeleteOnRelease the block is freed when
// the stream and all its clones are released.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream** ppstm);
// The block behind a stream made by CreateStreamOnHGlobal; E_INVALIDARG for any other stream.
HRESULT GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal);
