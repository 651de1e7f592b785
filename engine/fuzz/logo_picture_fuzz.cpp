// libFuzzer target: arbitrary bytes handed to the logo module as its picture,
// as the server does with the file the builder picked. A picture the engine
// takes it must hand back unchanged and carry into a written image that loads
// again; one it refuses leaves the module's picture as it was.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/FlexEngine.h"
#include "platform/ComPtr.h"
#include "platform/Global.h"
#include "testing/RecordStreams.h"
#include "testing/builders/FlashReleases.h"

namespace {

std::vector<std::uint8_t> bytesOf(IStream* stream) {
  HGLOBAL block = nullptr;
  if (FAILED(GetHGlobalFromStream(stream, &block))) __builtin_trap();
  LARGE_INTEGER zero{};
  ULARGE_INTEGER end{};
  stream->Seek(zero, STREAM_SEEK_CUR, &end);
  const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
  std::vector<std::uint8_t> out(bytes, bytes + end.QuadPart);
  GlobalUnlock(block);
  return out;
}

// The logo module's picture as the engine writes it; empty when it has none.
std::vector<std::uint8_t> pictureOf(IFlexEngineModule* logo) {
  CComPtr<IStream> stream = record_streams::streamOver(nullptr, 0);
  if (FAILED(logo->WriteUserData(stream))) __builtin_trap();
  return bytesOf(stream);
}

struct LoadedRelease {
  CComPtr<IFlexEngine> engine;
  CComPtr<IFlexEngineModule> logo;
};

// One engine over the board's release for the whole run; each input's change is undone.
LoadedRelease& release() {
  static LoadedRelease loaded = [] {
    LoadedRelease r;
    const std::vector<std::uint8_t> image = fixture::flashReleaseWithLogo();
    if (FAILED(CFlexEngine::CreateInstance(&r.engine.p)) ||
        r.engine->LoadImage(record_streams::streamOver(image.data(), image.size())) != S_OK)
      __builtin_trap();
    CComPtr<IFlexEngineEnum> modules;
    if (FAILED(r.engine->GetModuleEnum(&modules))) __builtin_trap();
    CComPtr<IFlexEngineModule> module;
    while (!r.logo && modules->Next(&module) == S_OK) {
      GUID handle{};
      if (SUCCEEDED(module->GetHandle(&handle)) && handle == fixture::kFlashLogo) r.logo = module;
      module.Release();
    }
    if (!r.logo) __builtin_trap();
    return r;
  }();
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LoadedRelease& r = release();
  const std::vector<std::uint8_t> before = pictureOf(r.logo);
  const HRESULT hr = r.logo->SetUserData(record_streams::streamOver(data, size));
  if (FAILED(hr)) {
    if (pictureOf(r.logo) != before) __builtin_trap();  // a refused picture changes nothing
  } else {
    if (pictureOf(r.logo) != std::vector<std::uint8_t>(data, data + size)) __builtin_trap();
    CComPtr<IStream> written = record_streams::streamOver(nullptr, 0);
    if (FAILED(r.engine->WriteImage(written))) __builtin_trap();
    const std::vector<std::uint8_t> image = bytesOf(written);
    CComPtr<IFlexEngine> reader;
    if (FAILED(CFlexEngine::CreateInstance(&reader.p)) ||
        reader->LoadImage(record_streams::streamOver(image.data(), image.size())) != S_OK)
      __builtin_trap();  // what the engine writes it must read
  }
  r.engine->UndoChanges();
  return 0;
}
