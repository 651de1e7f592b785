#include "server/modules/FlexEngineAccess.h"

#include <memory>
#include <new>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "platform/Global.h"
#include "platform/MemoryStream.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

HRESULT createFlexEngine(IFlexEngine** ppEngine) {
  if (!ppEngine) return E_POINTER;
  *ppEngine = nullptr;
  CComPtr<IUnknown> unknown;
  HRESULT hr = CoCreateInstance(CLSID_FlexEngine, nullptr, FLEX_ENGINE_CLSCTX, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown));
  if (FAILED(hr)) return hr;
  if (!unknown) return E_FAIL;
  hr = OleRun(unknown);
  if (FAILED(hr)) return hr;
  return unknown->QueryInterface(IID_IFlexEngine, reinterpret_cast<void**>(ppEngine));
}

HRESULT testModuleImage(IFlexEngine* engine, IStream* image, VARIANT_BOOL* isModuleImage) {
  if (!engine || !isModuleImage) return E_POINTER;
  *isModuleImage = VARIANT_FALSE;
  VARIANT_BOOL answer = VARIANT_FALSE;
  const HRESULT hr = engine->IsModuleImage(image, &answer);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) return E_UNEXPECTED;
  *isModuleImage = answer;
  return S_OK;
}

HRESULT newMemoryStream(IStream** ppStream) { return CreateStreamOnHGlobal(nullptr, TRUE, ppStream); }

HRESULT rewindStream(IStream* stream) {
  if (!stream) return E_POINTER;
  LARGE_INTEGER zero{};
  return stream->Seek(zero, STREAM_SEEK_SET, nullptr);
}

namespace {

// The bytes of a file read whole, owned by the memory stream made over them:
// a flash image of megabytes is neither copied nor zeroed again.
class FileBytes final : public StreamBytes {
 public:
  explicit FileBytes(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}
  std::vector<BYTE>* bytes() override { return &bytes_; }

 private:
  std::vector<BYTE> bytes_;
};

}  // namespace

HRESULT readFileIntoStream(LPCOLESTR path, IStream** ppStream) {
  if (!ppStream) return E_POINTER;
  *ppStream = nullptr;
  std::vector<BYTE> bytes;
  int error = 0;
  const std::u16string_view name = path ? std::u16string_view(path) : std::u16string_view();
  if (name.empty() || !readWholeFile(nativePath(name), bytes, error) || bytes.empty()) return E_UNEXPECTED;
  if (bytes.size() > 0xFFFFFFFFu) return E_UNEXPECTED;
  std::shared_ptr<StreamBytes> owned;
  try {
    owned = std::make_shared<FileBytes>(std::move(bytes));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *ppStream = MemoryStream::create(std::move(owned));
  return *ppStream ? S_OK : E_OUTOFMEMORY;
}

HRESULT readReleaseImage(LPCOLESTR path, IFlexEngine* engine, ReleaseImage& image) {
  image = ReleaseImage{};
  CComPtr<IStream> bytes;
  HRESULT hr = readFileIntoStream(path, &bytes);
  if (FAILED(hr)) return hr;
  VARIANT_BOOL isModuleImage = VARIANT_FALSE;
  hr = testModuleImage(engine, bytes, &isModuleImage);
  if (SUCCEEDED(hr)) hr = rewindStream(bytes);
  if (FAILED(hr)) return hr;
  image.bytes = bytes;
  image.isModuleImage = isModuleImage;
  image.engine = engine;
  return S_OK;
}

HRESULT findEngineModule(IFlexEngine* pEngine, const GUID& handle, IFlexEngineModule** ppModule) {
  if (!ppModule) return E_POINTER;
  *ppModule = nullptr;
  CComPtr<IFlexEngineEnum> modules;
  if (!pEngine || FAILED(pEngine->GetModuleEnum(&modules)) || !modules || FAILED(modules->Reset()))
    return E_FAIL;
  for (;;) {
    VARIANT_BOOL more = VARIANT_FALSE;
    if (FAILED(modules->HasMore(&more))) return E_FAIL;
    if (!more) return S_OK;
    CComPtr<IFlexEngineModule> module;
    GUID candidate{};
    if (FAILED(modules->Next(&module)) || !module || FAILED(module->GetHandle(&candidate))) return E_FAIL;
    if (candidate == handle) {
      *ppModule = module.Detach();
      return S_OK;
    }
  }
}
