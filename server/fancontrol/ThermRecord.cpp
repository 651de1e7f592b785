#include "server/fancontrol/ThermRecord.h"

#include <vector>

#include "platform/StreamIo.h"
#include "server/common/SetupRecord.h"

namespace therm_record {

HRESULT writeByte(IStream* stream, BYTE value) { return writeAll(stream, &value, 1); }

HRESULT readByte(IStream* stream, BYTE* value) { return readExact(stream, value, 1); }

HRESULT writeVariant(IStream* stream, const VARIANT& value) {
  CComVariant view;
  // A shallow view for the writer; it is detached again without freeing.
  static_cast<VARIANT&>(view) = value;
  const HRESULT hr = view.WriteToStream(stream);
  static_cast<VARIANT&>(view).vt = VT_EMPTY;
  return hr;
}

HRESULT readVariant(IStream* stream, CComVariant& value) {
  USHORT type = 0;
  HRESULT hr = server_common::readU16(stream, &type);
  if (FAILED(hr)) return hr;
  if ((type & (VT_ARRAY | VT_BYREF | VT_VECTOR)) != 0 || type == VT_UNKNOWN || type == VT_DISPATCH ||
      type == VT_VARIANT)
    return E_FAIL;
  LARGE_INTEGER back{};
  back.QuadPart = -2;
  hr = stream->Seek(back, STREAM_SEEK_CUR, nullptr);
  if (FAILED(hr)) return hr;
  CComVariant read;
  hr = read.ReadFromStream(stream);
  if (FAILED(hr)) return hr;
  return value.Attach(&read);
}

HRESULT writeTextVariant(IStream* stream, BSTR text) {
  HRESULT hr = server_common::writeU16(stream, VT_BSTR);
  return FAILED(hr) ? hr : server_common::writeString(stream, text);
}

HRESULT readTextVariant(IStream* stream, CComBSTR& text) {
  USHORT type = 0;
  HRESULT hr = server_common::readU16(stream, &type);
  if (FAILED(hr)) return hr;
  if (type != VT_BSTR) return E_FAIL;
  return server_common::readString(stream, text);
}

HRESULT writeName(IStream* stream, BSTR name) { return server_common::writeString(stream, name); }

HRESULT readName(IStream* stream, CComBSTR& name) {
  ULONG count = 0;
  HRESULT hr = server_common::readU32(stream, &count);
  if (FAILED(hr)) return hr;
  if (count == 0) return S_OK;
  hr = checkCountFits(stream, count, 1);
  if (FAILED(hr)) return hr;
  std::vector<BYTE> bytes(count);
  hr = readExact(stream, bytes.data(), count);
  if (FAILED(hr)) return hr;
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  CComBSTR read(text);
  if (!read) return E_OUTOFMEMORY;
  name = std::move(read);
  return S_OK;
}

bool bytesLeft(IStream* stream, ULONGLONG* left) {
  LARGE_INTEGER zero{};
  ULARGE_INTEGER here{}, end{};
  if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &here))) return false;
  if (FAILED(stream->Seek(zero, STREAM_SEEK_END, &end))) return false;
  LARGE_INTEGER back{};
  back.QuadPart = static_cast<LONGLONG>(here.QuadPart);
  if (FAILED(stream->Seek(back, STREAM_SEEK_SET, nullptr))) return false;
  *left = end.QuadPart > here.QuadPart ? end.QuadPart - here.QuadPart : 0;
  return true;
}

HRESULT checkCountFits(IStream* stream, ULONG count, ULONG minimumBytes) {
  ULONGLONG left = 0;
  if (!bytesLeft(stream, &left)) return S_OK;
  return ULONGLONG{count} * minimumBytes <= left ? S_OK : E_FAIL;
}

}  // namespace therm_record
