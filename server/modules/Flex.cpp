/*
 * Keeps one flex engine, created when first needed, and passes it module images, variables and
 * streams of saved state. Loading an image, loading a state and reapplying a snapshot share a
 * pattern: the engine unloads what it holds, the new content goes in, and the module list is built
 * anew from it. m_bImageLoaded records whether an image is in the engine and decides whether an
 * unload is due. Methods that use the engine without creating it return E_FAIL until an init or a
 * load has run.
 */
#include "server/modules/Flex.h"

#include "platform/CountingStream.h"
#include "platform/Global.h"
#include "platform/Guid.h"
#include "server/common/OutValue.h"
#include "server/modules/FlexEngineAccess.h"
#include "server/modules/FlexModuleList.h"
#include "server/typelib/ServerErrors.h"

// The module list and the other dependent objects are let go before the image they came from is
// unloaded.
void CFlex::FinalRelease() {
  m_oldModules.clear();
  m_reviewList.clear();
  m_spSnapshot.Release();
  m_spModuleList.Release();
  unloadImage();
}

HRESULT CFlex::ensureEngine() {
  if (m_spEngine) return S_OK;
  return createFlexEngine(&m_spEngine);
}

// Does nothing when no image is loaded. The flag is cleared before the engine is asked, so a
// second call does not unload again, whatever the first one returned.
HRESULT CFlex::unloadImage() {
  if (!m_bImageLoaded) return S_OK;
  m_bImageLoaded = VARIANT_FALSE;
  return m_spEngine ? m_spEngine->UnloadImage() : S_OK;
}

HRESULT CFlex::buildModuleList() {
  // The pointer has to be empty before its address is handed out to receive the new list.
  m_spModuleList.Release();
  return CFlexModuleList::Build(m_spEngine, &m_spModuleList);
}

// Without a path no file is read, and the object is set up with an engine and no image. The answer
// in isModuleImage is optional and is written on success only.
HRESULT CFlex::InitFromBiosFile(LPCOLESTR imagePath, VARIANT_BOOL* isModuleImage) {
  HRESULT hr = ensureEngine();
  if (FAILED(hr)) return hr;
  ReleaseImage image;
  if (imagePath && *imagePath) {
    hr = readReleaseImage(imagePath, m_spEngine, image);
    if (FAILED(hr)) return hr;
  }
  hr = InitFromImage(image, imagePath);
  if (SUCCEEDED(hr) && isModuleImage) *isModuleImage = image.isModuleImage;
  return hr;
}

HRESULT CFlex::InitFromImage(const ReleaseImage& image, LPCOLESTR imagePath) {
  HRESULT hr = S_OK;
  if (m_spEngine) {
    hr = unloadImage();
    if (FAILED(hr)) return hr;
    m_spModuleList.Release();
  } else {
    // The image's own engine is adopted only if this object has none yet; an existing engine is
    // kept and emptied instead.
    if (image.engine) m_spEngine = image.engine;
    hr = ensureEngine();
    if (FAILED(hr)) return hr;
  }
  if (image.bytes && image.isModuleImage) {
    // The stream may already have been read, so loading has to start from its beginning.
    hr = rewindStream(image.bytes);
    if (FAILED(hr)) return hr;
    if (FAILED(m_spEngine->LoadImage(image.bytes))) return E_FAIL;
    // Set before the list is built, so that an image whose list fails is still unloaded later.
    m_bImageLoaded = VARIANT_TRUE;
    hr = buildModuleList();
    if (SUCCEEDED(hr)) hr = RestoreTavixDefaults();
    if (FAILED(hr)) return hr;
  }
  m_bIsDirty = VARIANT_TRUE;
  m_imagePath = imagePath ? imagePath : u"";
  return S_OK;
}

HRESULT CFlex::get_ValidUpdate(VARIANT_BOOL* pVal) { return answerOut(pVal, VARIANT_TRUE); }

HRESULT CFlex::get_BiosFileVersion(BSTR* pVal) {
  if (!pVal) return E_POINTER;
  if (!m_spEngine) return E_FAIL;
  return m_spEngine->GetVersion(pVal);
}

HRESULT CFlex::get_OptionalModuleList(IFlexModuleList** pVal) {
  if (!pVal) return E_POINTER;
  // Before an image is loaded this succeeds and hands out a null pointer.
  return m_spModuleList.CopyTo(pVal);
}

HRESULT CFlex::RestoreTavixDefaults() {
  m_bIsDirty = VARIANT_TRUE;
  if (!m_spEngine) return E_FAIL;
  std::vector<CComPtr<IFlexModule>> modules;
  HRESULT hr = modulesOfList(m_spModuleList, modules);
  if (FAILED(hr)) return hr;
  for (IFlexModule* module : modules) {
    MODULE_TYPE type = QRN_MOD_TYPE_NORMAL;
    hr = module->get_Type(&type);
    if (FAILED(hr)) return hr;
    if (type != QRN_MOD_TYPE_LOGO) continue;
    VARIANT_BOOL hasPicture = VARIANT_FALSE;
    hr = module->get_ContainsUserData(&hasPicture);
    if (FAILED(hr)) return hr;
    // A logo module without this interface gives a null pointer and is passed over, not treated as
    // an error.
    CComQIPtr<IFlexLogoModule> logo(module);
    if (hasPicture && logo) {
      CComBSTR none(u"");
      hr = logo->SetImage(none, 0, 0);
      if (FAILED(hr)) return hr;
    }
    // The search ends at the first logo module, whether or not it held a user's picture.
    break;
  }
  return m_spEngine->RestoreDefaults();
}

HRESULT CFlex::get_SizeRemaining(LONG* pVal) {
  if (!pVal) return E_POINTER;
  if (!m_spEngine) return E_FAIL;
  return m_spEngine->GetSizeRemaining(pVal);
}

// Tests the file without loading it, so the current image and its list stay as they are. The
// answer is set to 0 first and remains so on failure.
HRESULT CFlex::CheckIfFlexCapsule(BSTR bstrBiosFile, LONG* bIsFlex) {
  if (!bIsFlex) return E_POINTER;
  *bIsFlex = 0;
  CComPtr<IStream> image;
  HRESULT hr = readFileIntoStream(bstrBiosFile, &image);
  if (FAILED(hr)) return hr;
  hr = ensureEngine();
  if (FAILED(hr)) return hr;
  VARIANT_BOOL isModuleImage = VARIANT_FALSE;
  hr = testModuleImage(m_spEngine, image, &isModuleImage);
  if (FAILED(hr)) return hr;
  *bIsFlex = isModuleImage == VARIANT_TRUE ? 1 : 0;
  return S_OK;
}

HRESULT CFlex::get_IsDirty(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bIsDirty); }

HRESULT CFlex::put_IsDirty(VARIANT_BOOL newVal) {
  m_bIsDirty = newVal;
  return S_OK;
}

HRESULT CFlex::get_AllTransferred(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bAllTransferred); }

HRESULT CFlex::SetVariable(BSTR bstrName, BYTE* pContents, BYTE* pMask, LONG lSize, BYTE* pVendorGuid) {
  if (!pContents || !pMask || !pVendorGuid) return E_POINTER;
  // Checked before the cast, which would turn -1 into a huge unsigned size.
  if (lSize < 0) return E_INVALIDARG;
  if (!m_spEngine) return E_FAIL;
  const GUID vendor = guidFromBytes(pVendorGuid);
  const ULONG size = static_cast<ULONG>(lSize);
  const HRESULT hr = m_spEngine->SetVariable(vendor, bstrName, size, size, pContents, pMask);
  // Two engine errors are translated into the server's own codes; other results pass through
  // unchanged.
  if (hr == FLEX_E_VARIABLE_TOO_LONG) return QRN_E_VARIABLE_TOO_LONG;
  return hr == E_FAIL ? QRN_E_NO_VARIABLES : hr;
}

HRESULT CFlex::TakeFlexModulesSnapshot() {
  if (!m_bImageLoaded || !m_spEngine) return E_FAIL;
  // The old snapshot goes first, and the new one is stored only once it is complete, so a failure
  // leaves none.
  m_spSnapshot.Release();
  CComPtr<IStream> snapshot;
  if (FAILED(newMemoryStream(&snapshot)) || FAILED(m_spEngine->SaveState(snapshot))) return E_FAIL;
  m_spSnapshot = snapshot;
  return S_OK;
}

// Returns S_FALSE when there is no snapshot to go back to. The snapshot is kept and rewound before
// use, so it can be applied repeatedly. The image flag stays false until the state is restored.
HRESULT CFlex::ReapplyFlexModulesSnapshot() {
  if (!m_spSnapshot) return S_FALSE;
  if (!m_spEngine) return E_FAIL;
  if (FAILED(m_spEngine->UnloadImage())) return E_FAIL;
  m_bImageLoaded = VARIANT_FALSE;
  if (FAILED(rewindStream(m_spSnapshot)) || FAILED(m_spEngine->RestoreState(m_spSnapshot))) return E_FAIL;
  m_bImageLoaded = VARIANT_TRUE;
  return buildModuleList();
}

HRESULT CFlex::UndoAllFlexChanges() {
  if (!m_spEngine) return E_FAIL;
  // Even a success code other than S_OK is reported as a failure.
  return m_spEngine->UndoChanges() == S_OK ? S_OK : E_FAIL;
}

HRESULT CFlex::GetClassID(CLSID* pClassID) {
  if (!pClassID) return E_POINTER;
  *pClassID = CLSID_Flex;
  return S_OK;
}

// Both answers count as success codes, so a caller must compare with S_OK rather than use
// SUCCEEDED.
HRESULT CFlex::IsDirty() { return m_bIsDirty == VARIANT_TRUE ? S_OK : S_FALSE; }

// The flag is cleared only once the engine's state is written: a failed save
// has saved nothing.
HRESULT CFlex::Save(IStream* pStm, BOOL fClearDirty) {
  if (!pStm) return E_POINTER;
  if (!m_spEngine) return E_FAIL;
  const HRESULT hr = m_spEngine->SaveState(pStm);
  if (SUCCEEDED(hr) && fClearDirty) m_bIsDirty = VARIANT_FALSE;
  return hr;
}

HRESULT CFlex::Load(IStream* pStm) {
  if (!pStm) return E_POINTER;
  HRESULT hr = ensureEngine();
  if (FAILED(hr)) return hr;
  hr = unloadImage();
  if (FAILED(hr)) return hr;
  m_spModuleList.Release();
  hr = m_spEngine->RestoreState(pStm);
  if (FAILED(hr)) return hr;
  CComBSTR loaded;
  hr = m_spEngine->GetLoadedImageText(&loaded);
  if (FAILED(hr)) return hr;
  // A restored state may hold no image; that is a success with no module list.
  if (loaded.Length() == 0) return S_OK;
  m_bImageLoaded = VARIANT_TRUE;
  return buildModuleList();
}

// Creates the engine ahead of Load so that a creation error reaches the caller as it is, while
// failures of Load become E_FAIL.
HRESULT CFlex::LoadForWorkspace(IStream* pStm) {
  const HRESULT created = ensureEngine();
  if (FAILED(created)) return created;
  return SUCCEEDED(Load(pStm)) ? S_OK : E_FAIL;
}

// The engine's record is sized by writing it where nothing is kept: the
// image in it is counted, not copied.
HRESULT CFlex::GetSizeMax(ULARGE_INTEGER* pcbSize) {
  if (!pcbSize) return E_POINTER;
  if (!m_spEngine) return E_FAIL;
  CComPtr<IStream> counter;
  counter.Attach(CountingStream::create());
  if (!counter) return E_OUTOFMEMORY;
  HRESULT hr = m_spEngine->SaveState(counter);
  STATSTG stat{};
  // Asks for no name, so there is no string to free afterwards.
  if (SUCCEEDED(hr)) hr = counter->Stat(&stat, STATFLAG_NONAME);
  if (SUCCEEDED(hr)) pcbSize->QuadPart = stat.cbSize.QuadPart;
  return hr;
}
