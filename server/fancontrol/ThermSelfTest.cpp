#include "server/fancontrol/ThermSelfTest.h"

#include "platform/Global.h"
#include "platform/Persist.h"
#include "server/common/SetupRecord.h"
#include "server/fancontrol/ThermVariant.h"

namespace therm_selftest {

void writeLine(IUTLog* log, std::u16string_view line) {
  if (!log) return;
  CComBSTR text(line);
  if (text) log->WriteEntry(text);
}

HRESULT report(IUTLog* log, std::u16string_view subtest, bool passed) {
  writeLine(log, std::u16string(passed ? u"    PASS: " : u"    FAIL: ") + std::u16string(subtest));
  return passed ? S_OK : E_FAIL;
}

HRESULT runClassTest(IUTLog* log, std::u16string_view testName, std::initializer_list<Subtest> subtests) {
  const std::u16string name(testName);
  writeLine(log, u"ENTER: " + name + u" unit test.");
  for (const Subtest& subtest : subtests) {
    if (FAILED(subtest.run())) {
      writeLine(log, u"FAIL: " + name + u" unit test.");
      return E_FAIL;
    }
  }
  writeLine(log, u"PASS: " + name + u" unit test.");
  return S_OK;
}

CComPtr<IStream> memoryStream() {
  CComPtr<IStream> stream;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4096);
  if (!block) return stream;
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) GlobalFree(block);
  return stream;
}

CComPtr<IStream> saveToMemory(IUnknown* object) {
  CComPtr<IStream> stream = memoryStream();
  if (stream && FAILED(server_common::saveChild(object, stream, TRUE))) stream.Release();
  return stream;
}

HRESULT loadFromStart(IUnknown* object, IStream* stream) {
  if (!stream) return E_POINTER;
  LARGE_INTEGER zero{};
  const HRESULT hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  return FAILED(hr) ? hr : server_common::loadChild(object, stream);
}

bool convertsTo(const VARIANT& value, LONG expected) {
  CComVariant converted;
  return SUCCEEDED(therm_variant::convertedCopy(value, VT_I4, converted)) && converted.lVal == expected;
}

bool isText(const VARIANT& value, std::u16string_view text) {
  return value.vt == VT_BSTR && value.bstrVal &&
         std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)) == text;
}

}  // namespace therm_selftest
