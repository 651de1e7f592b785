/*
 * Saves an object as its class identifier followed by its own data, and reverses that on loading:
 * the identifier is read first, an object of that class is created, and the object then reads on
 * from where the stream stands. The stream's position is the only link between these steps, so
 * their order is fixed.
 */
#include "platform/OleStream.h"

#include "platform/ComRuntime.h"
#include "platform/StreamIo.h"

namespace {
// A template because the two persistence interfaces are distinct types that share only the calls
// used here. If Save fails, the identifier already written stays in the stream.
template <class Persist>
HRESULT saveObject(Persist* object, IStream* stream) {
  if (!stream) return E_INVALIDARG;
  if (!object) return WriteClassStm(stream, CLSID_NULL);
  CLSID clsid{};
  HRESULT hr = object->GetClassID(&clsid);
  if (FAILED(hr)) return hr;
  hr = WriteClassStm(stream, clsid);
  if (FAILED(hr)) return hr;
  return object->Save(stream, TRUE);
}

// Loads `object` from the stream through whichever stream persistence it offers.
HRESULT loadObject(IUnknown* object, IStream* stream) {
  IPersistStream* persist = nullptr;
  if (SUCCEEDED(object->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)))) {
    const HRESULT hr = persist->Load(stream);
    persist->Release();
    return hr;
  }
  IPersistStreamInit* persistInit = nullptr;
  const HRESULT found =
      object->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persistInit));
  if (FAILED(found)) return found;
  const HRESULT hr = persistInit->Load(stream);
  persistInit->Release();
  return hr;
}
}  // namespace

HRESULT WriteClassStm(IStream* pStm, REFCLSID rclsid) {
  if (!pStm) return E_INVALIDARG;
  BYTE bytes[16];
  guidToBytes(rclsid, bytes);
  return writeAll(pStm, bytes, sizeof bytes);
}

HRESULT ReadClassStm(IStream* pStm, CLSID* pclsid) {
  if (!pStm || !pclsid) return E_INVALIDARG;
  BYTE bytes[16];
  ULONG got = 0;
  // Read may succeed with fewer bytes than asked for, so the count is checked as well; *pclsid is
  // not written on failure.
  const HRESULT hr = pStm->Read(bytes, sizeof bytes, &got);
  if (FAILED(hr)) return hr;
  if (got != sizeof bytes) return STG_E_READFAULT;
  *pclsid = guidFromBytes(bytes);
  return S_OK;
}

HRESULT OleSaveToStream(IPersistStream* pPStm, IStream* pStm) { return saveObject(pPStm, pStm); }

HRESULT OleSaveToStream(IPersistStreamInit* pPStm, IStream* pStm) { return saveObject(pPStm, pStm); }

HRESULT OleLoadFromStream(IStream* pStm, REFIID iidInterface, void** ppvObj) {
  if (!ppvObj) return E_INVALIDARG;
  *ppvObj = nullptr;
  if (!pStm) return E_INVALIDARG;
  CLSID clsid{};
  HRESULT hr = ReadClassStm(pStm, &clsid);
  if (FAILED(hr)) return hr;
  if (clsid == CLSID_NULL) return REGDB_E_CLASSNOTREG;
  IUnknown* object = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object));
  if (FAILED(hr)) return hr;
  hr = loadObject(object, pStm);
  if (SUCCEEDED(hr)) hr = object->QueryInterface(iidInterface, ppvObj);
  // Drops the creation reference on success and failure alike; after success the caller's
  // interface pointer holds its own.
  object->Release();
  return hr;
}
