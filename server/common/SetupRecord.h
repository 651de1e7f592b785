#pragma once
// The pieces every record of the setup, SMBIOS and fan-control objects shares
// besides the property block: the float record version at its head and the
// little-endian numbers, GUIDs and strings of its own fields.

#include <new>

#include "platform/ComBSTR.h"
#include "platform/Guid.h"
#include "platform/Persist.h"
#include "platform/RecordBuffer.h"
#include "platform/Stream.h"

namespace server_common {

// Version 1.0 and 1.3 as written by the classes of the setup model.
inline constexpr float kVersion10 = 1.0f;
inline constexpr float kVersion11 = 1.1f;
inline constexpr float kVersion12 = 1.2f;
inline constexpr float kVersion13 = 1.3f;

HRESULT writeVersion(IStream* stream, float version);
// Reads the version into *stored; a version above `newest` is E_FAIL.
HRESULT readVersion(IStream* stream, float newest, float* stored);

HRESULT writeU16(IStream* stream, USHORT value);
HRESULT readU16(IStream* stream, USHORT* value);
HRESULT writeU32(IStream* stream, ULONG value);
HRESULT readU32(IStream* stream, ULONG* value);
HRESULT writeGuid(IStream* stream, const GUID& guid);
HRESULT readGuid(IStream* stream, GUID* guid);
HRESULT writeBytes(IStream* stream, const void* bytes, ULONG size);
HRESULT skipBytes(IStream* stream, ULONG size);

HRESULT writeString(IStream* stream, BSTR text);

// The same fields appended to a record written later in one piece.
void appendVersion(RecordBuffer& record, float version);
void appendString(RecordBuffer& record, BSTR text);
void appendGuid(RecordBuffer& record, const GUID& guid);
// Reads a string form into `text`, replacing what it held only on success.
HRESULT readString(IStream* stream, CComBSTR& text);

inline constexpr ULONGLONG kGuidBytes = 16;

// The bytes of the string form of `text`, as writeString writes it.
inline ULONGLONG stringFormSize(BSTR text) { return 4 + (text ? ULONGLONG{SysStringByteLen(text)} + 2 : 0); }

// A child record: the object's IPersistStreamInit Save, Load or IsDirty.
HRESULT saveChild(IUnknown* child, IStream* stream, BOOL fClearDirty);
// Adds the child's GetSizeMax to `size`.
HRESULT addChildSize(IUnknown* child, ULONGLONG& size);
HRESULT loadChild(IUnknown* child, IStream* stream);
HRESULT isChildDirty(IUnknown* child);

// A signed 16-bit field stored through its bit pattern.
inline USHORT bitsOf(SHORT value) { return static_cast<USHORT>(value); }
inline SHORT signedOf(USHORT bits) { return static_cast<SHORT>(bits); }

// A node's record head: the version, then its property block.
template <class Node>
void appendHead(RecordBuffer& record, Node& node, float version) {
  appendVersion(record, version);
  node.IPersistStreamInit_AppendBlock(record, Node::GetPropertyMap());
}

// The record of a node that keeps one text behind its property block (a
// choice's name, an SMBIOS string's value): version 1.0, the block, the text.
template <class Node>
HRESULT saveTextRecord(Node& node, IStream* stream, BOOL fClearDirty, BSTR text) {
  if (!stream) return E_POINTER;
  try {
    RecordBuffer record;
    appendHead(record, node, kVersion10);
    appendString(record, text);
    return node.IPersistStreamInit_WriteRecord(record, stream, fClearDirty);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Reads that record into the node's block and `text`; `checkBlock()` may
// refuse what the block read before the text is read. `text` changes only
// on success.
template <class Node, class CheckBlock>
HRESULT loadTextRecord(Node& node, IStream* stream, CComBSTR& text, CheckBlock&& checkBlock) {
  if (!stream) return E_POINTER;
  try {
    float version = 0;
    HRESULT hr = readVersion(stream, kVersion10, &version);
    if (FAILED(hr)) return hr;
    hr = node.IPersistStreamInit_Load(stream, Node::GetPropertyMap());
    if (SUCCEEDED(hr)) hr = checkBlock();
    if (FAILED(hr)) return hr;
    return readString(stream, text);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

template <class Node>
HRESULT loadTextRecord(Node& node, IStream* stream, CComBSTR& text) {
  return loadTextRecord(node, stream, text, [] { return S_OK; });
}

}  // namespace server_common
