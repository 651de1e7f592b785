#include "engine/FlexEngine.h"

#include <algorithm>
#include <optional>

#include "engine/EngineStateRecord.h"
#include "engine/FlashImageWriter.h"
#include "engine/FlexEngineEnum.h"
#include "engine/StreamReading.h"
#include "platform/TextCodec.h"

namespace {

// An image's size field is 32 bits: a longer stream is no image of ours.
constexpr std::uint64_t kLargestImage = 0xFFFFFFFFu;

// The stream's bytes read as an image; null when they are none (S_OK) or the
// stream failed (its failure).
// `tested`, when it holds the same bytes, is that image already read.
HRESULT readImage(IStream* stream, const std::shared_ptr<const FlashImage>& tested,
                  std::shared_ptr<const FlashImage>& image) {
  std::vector<std::uint8_t> bytes;
  const HRESULT hr = readToEnd(stream, kLargestImage, bytes);
  if (FAILED(hr)) return hr;
  if (hr != S_OK) {
    image = nullptr;
  } else if (tested && std::ranges::equal(tested->bytes(), bytes)) {
    image = tested;
  } else {
    image = FlashImage::read(std::move(bytes));
  }
  return S_OK;
}

}  // namespace

template <class Body>
HRESULT CFlexEngine::onImage(Body&& body) {
  return guardedCall([&]() -> HRESULT { return core_->state ? body(*core_->state) : E_FAIL; });
}

HRESULT CFlexEngine::GetVersion(BSTR* text) { return answerText(kFlexEngineVersion, text); }

HRESULT CFlexEngine::IsModuleImage(IStream* stream, VARIANT_BOOL* isModuleImage) {
  if (!stream || !isModuleImage) return E_POINTER;
  return guardedCall([&]() -> HRESULT {
    core_->tested.reset();
    std::vector<std::uint8_t> bytes;
    const HRESULT read = readToEnd(stream, kLargestImage, bytes);
    if (FAILED(read)) return read;
    *isModuleImage = VARIANT_FALSE;
    // Bytes of another kind are simply no module image; an image of ours
    // that fails the test is a damaged one, which the client may tell apart.
    if (!flash_image::carriesMagic(bytes)) return S_OK;
    if (read != S_OK) return S_FALSE;
    const std::optional<flash_image::Header> header = flash_image::readHeader(bytes);
    if (header && !(header->flags & flash_image::kFlagModuleImage))
      return flash_image::checkFrame(bytes) ? S_OK : S_FALSE;
    core_->tested = FlashImage::read(std::move(bytes));
    if (!core_->tested) return S_FALSE;
    *isModuleImage = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT CFlexEngine::LoadImage(IStream* stream) {
  if (!stream) return E_POINTER;
  return guardedCall([&]() -> HRESULT {
    std::shared_ptr<const FlashImage> image;
    const std::shared_ptr<const FlashImage> tested = std::move(core_->tested);
    core_->tested.reset();
    if (const HRESULT hr = readImage(stream, tested, image); FAILED(hr)) return hr;
    if (!image) return E_FAIL;
    core_->state = std::make_unique<EngineState>(std::move(image));
    return S_OK;
  });
}

HRESULT CFlexEngine::WriteImage(IStream* stream) {
  if (!stream) return E_POINTER;
  return onImage([&](EngineState& state) { return flash_image_writer::write(state, stream); });
}

HRESULT CFlexEngine::UnloadImage() {
  core_->state.reset();
  return S_OK;
}

HRESULT CFlexEngine::GetModuleEnum(IFlexEngineEnum** modules) {
  if (!modules) return E_POINTER;
  *modules = nullptr;
  return onImage([&](EngineState&) { return CFlexEngineEnum::Create(core_, modules); });
}

HRESULT CFlexEngine::RestoreDefaults() {
  return onImage([](EngineState& state) {
    state.restoreDefaults();
    return S_OK;
  });
}

HRESULT CFlexEngine::GetLoadedImageText(BSTR* text) {
  if (!text) return E_POINTER;
  return guardedCall([&]() -> HRESULT {
    if (!core_->state) return answerText(u"", text);
    const std::string& identity = core_->state->image().identity();
    return answerText(identity.empty() ? u"(unnamed module image)" : ansiToUtf16(identity), text);
  });
}

HRESULT CFlexEngine::GetSizeRemaining(LONG* bytes) {
  if (!bytes) return E_POINTER;
  return onImage([&](EngineState& state) {
    *bytes = state.sizeRemaining();
    return S_OK;
  });
}

HRESULT CFlexEngine::SetVariable(REFGUID vendor, BSTR name, ULONG dataSize, ULONG maskSize, const BYTE* data,
                                 const BYTE* mask) {
  if (dataSize > 0 && (!data || !mask)) return E_POINTER;
  if (dataSize != maskSize) return E_INVALIDARG;
  return onImage([&](EngineState& state) {
    const std::u16string_view text(name ? name : u"", name ? SysStringLen(name) : 0);
    return state.setVariable(vendor, text, std::span(data, dataSize), std::span(mask, maskSize));
  });
}

HRESULT CFlexEngine::UndoChanges() {
  return guardedCall([&]() -> HRESULT {
    if (core_->state) core_->state->undo();
    return S_OK;
  });
}

HRESULT CFlexEngine::SaveState(IStream* stream) {
  if (!stream) return E_POINTER;
  return guardedCall([&]() { return engine_state_record::save(core_->state.get(), stream); });
}

HRESULT CFlexEngine::RestoreState(IStream* stream) {
  if (!stream) return E_POINTER;
  return guardedCall([&]() -> HRESULT {
    std::unique_ptr<EngineState> restored;
    if (const HRESULT hr = engine_state_record::restore(stream, restored); FAILED(hr)) return hr;
    core_->state = std::move(restored);
    return S_OK;
  });
}
