#pragma once
// How the server reaches the module engine and hands it image bytes.

#include "engine/EngineInterfaces.h"
#include "platform/ComPtr.h"
#include "platform/Stream.h"
#include "platform/Types.h"

// A new engine from the registry: CoCreateInstance for IUnknown with contexts
// 0x17, OleRun, then the engine interface.
HRESULT createFlexEngine(IFlexEngine** ppEngine);

// The whole file in a new memory stream at position 0, the stream over the
// bytes as read; E_UNEXPECTED for a file that cannot be opened or read, and
// for an empty one.
HRESULT readFileIntoStream(LPCOLESTR path, IStream** ppStream);

// The engine's image test: true for a module image. An image of the engine's
// format that fails the test (the engine's S_FALSE) is damaged, and the
// release then has no readable flash image: E_UNEXPECTED.
HRESULT testModuleImage(IFlexEngine* engine, IStream* image, VARIANT_BOOL* isModuleImage);

// A release's flash image read once, and the engine's image test's answer,
// for every step of one operation that needs either.
struct ReleaseImage {
  CComPtr<IStream> bytes;
  VARIANT_BOOL isModuleImage = VARIANT_FALSE;
  // The engine that tested it, which loads it without a second check.
  CComPtr<IFlexEngine> engine;
};

// The image at the path, read into a stream and tested by the engine
// (readFileIntoStream, then testModuleImage); the stream is left at its start.
HRESULT readReleaseImage(LPCOLESTR path, IFlexEngine* engine, ReleaseImage& image);

// A new memory stream that frees its memory on release.
HRESULT newMemoryStream(IStream** ppStream);

HRESULT rewindStream(IStream* stream);

// The engine module whose handle equals `handle`, found through the engine's
// enumerator; S_OK with a null module when there is none, E_FAIL when the
// engine fails.
HRESULT findEngineModule(IFlexEngine* pEngine, const GUID& handle, IFlexEngineModule** ppModule);

inline VARIANT_BOOL toVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
