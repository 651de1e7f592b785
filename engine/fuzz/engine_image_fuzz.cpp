// libFuzzer target: the engine's image test, load and restore state on the
// same bytes, then every change and a written image on what loaded. Built
// twice: as the bytes come, and with the image's or state record's sizes and
// CRCs fixed up first, so that mutations reach the tables behind the checks.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/FlexEngine.h"
#include "engine/FlexEngineModule.h"
#include "platform/ComPtr.h"
#include "platform/Global.h"
#include "testing/builders/ChecksumFixup.h"

namespace {

CComPtr<IStream> streamOf(const std::uint8_t* data, std::size_t size) {
  CComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return {};
  stream->Write(data, static_cast<ULONG>(size), nullptr);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  return stream;
}

CComPtr<IStream> emptyStream() { return streamOf(nullptr, 0); }

// What a client does with a loaded image: every module changed, the image
// written and read back, the state saved and restored.
void exercise(IFlexEngine* engine) {
  LONG left = 0;
  engine->GetSizeRemaining(&left);
  CComPtr<IFlexEngineEnum> walk;
  if (FAILED(engine->GetModuleEnum(&walk))) return;
  VARIANT_BOOL more = VARIANT_FALSE;
  int steps = 0;
  while (SUCCEEDED(walk->HasMore(&more)) && more && steps++ < 64) {
    CComPtr<IFlexEngineModule> module;
    if (walk->Next(&module) != S_OK) break;
    module->Select(VARIANT_TRUE);
    module->Select(VARIANT_FALSE);
    BSTR text = nullptr;
    if (SUCCEEDED(module->GetShortDescription(&text))) SysFreeString(text);
    CComPtr<IStream> data = emptyStream();
    module->WriteUserData(data);
    CComQIPtr<IFlexEngineLogo> logo(module);
    if (logo) logo->SetBadgeX(1);
  }
  CComPtr<IStream> written = emptyStream();
  if (SUCCEEDED(engine->WriteImage(written))) {
    LARGE_INTEGER zero{};
    written->Seek(zero, STREAM_SEEK_SET, nullptr);
    VARIANT_BOOL isImage = VARIANT_FALSE;
    engine->IsModuleImage(written, &isImage);
    if (!isImage) __builtin_trap();  // what the engine writes it must read
  }
  CComPtr<IStream> state = emptyStream();
  if (SUCCEEDED(engine->SaveState(state))) {
    LARGE_INTEGER zero{};
    state->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (FAILED(engine->RestoreState(state))) __builtin_trap();
  }
  engine->UndoChanges();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  std::vector<std::uint8_t> bytes(input, input + size);
  if (QRN_FUZZ_FIX_CHECKSUMS) fixture::fixUpEngineInput(bytes);
  const std::uint8_t* const data = bytes.data();
  CComPtr<IFlexEngine> engine;
  if (FAILED(CFlexEngine::CreateInstance(&engine.p))) return 0;
  VARIANT_BOOL isImage = VARIANT_FALSE;
  engine->IsModuleImage(streamOf(data, size), &isImage);
  const HRESULT loaded = engine->LoadImage(streamOf(data, size));
  if ((loaded == S_OK) != (isImage == VARIANT_TRUE)) __builtin_trap();  // test and load agree
  if (loaded == S_OK) exercise(engine);
  if (engine->RestoreState(streamOf(data, size)) == S_OK) exercise(engine);
  return 0;
}
