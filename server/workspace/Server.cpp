/*
 * Answers a client's questions about a release and manages the single workspace the server holds.
 * NewWorkspace and OpenWorkspace build a workspace in a local pointer and pass it to hold(), which
 * sets the owning pointer and the concrete one together. The calls that save, change or move a
 * workspace work on that held object, whichever one the client passes. NewWorkspace refuses while
 * one is held, whereas OpenWorkspace replaces it. IsFlexBios leaves the image it read in
 * m_heldImage, where a NewWorkspace that asks for modules looks first.
 */
#include "server/workspace/Server.h"

#include <cstdio>
#include <memory>
#include <new>

#include "platform/ComBSTR.h"
#include "platform/TextCodec.h"
#include "server/common/OutValue.h"
#include "server/common/ServerVersion.h"
#include "server/fancontrol/CoTherm.h"
#include "server/modules/FlexEngineAccess.h"
#include "server/release/VeltoMapReader.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/Workspace.h"
#include "server/workspace/WorkspaceFile.h"

namespace {

// A null BSTR stands for the empty string; a text that starts with a zero character counts as
// empty too.
bool isEmpty(BSTR text) { return !text || !*text; }

// The update calls answer S_OK for any success of the workspace.
HRESULT successAsOk(HRESULT hr) { return FAILED(hr) ? hr : S_OK; }

}  // namespace

HRESULT CServer::FinalConstruct() {
  m_spWorkspace.Release();
  m_pWorkspace = nullptr;
  m_bValid = VARIANT_TRUE;
  return S_OK;
}

void CServer::FinalRelease() {
  m_spWorkspace.Release();
  m_pWorkspace = nullptr;
}

// m_pWorkspace borrows the object that m_spWorkspace owns, so the two change only together; a null
// argument empties both.
void CServer::hold(IWorkspace* workspace) {
  m_spWorkspace = workspace;
  m_pWorkspace = static_cast<CWorkspace*>(workspace);
}

HRESULT CServer::invalidRequest() const { return Error(kInvalidRequest, IID_IServer, E_ACCESSDENIED); }

HRESULT CServer::ReadBiosID(BSTR, BSTR*) { return S_OK; }

HRESULT CServer::get_Version(BSTR* pVal) {
  if (!pVal) return E_POINTER;
  char text[32];
  std::snprintf(text, sizeof text, "%d.%1.1d.%1.1d.%2.2d", kServerVersionMajor, kServerVersionMinor,
                kServerVersionRevision, kServerVersionBuild);
  try {
    *pVal = CComBSTR(utf8ToUtf16(text).c_str()).Detach();
  } catch (const std::bad_alloc&) {
    // An exception must not cross the COM boundary, so a failed allocation becomes a result code.
    return E_OUTOFMEMORY;
  }
  return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CServer::OpenWorkspace(BSTR bstrFileName, IWorkspace** ppWorkspace) {
  if (!ppWorkspace) return E_POINTER;
  *ppWorkspace = nullptr;
  if (isEmpty(bstrFileName)) return E_FAIL;
  try {
    WorkspaceFileStream file;
    HRESULT hr = OpenWorkspaceFileStream(bstrFileName, file);
    // Up to here a refusal, such as a file that cannot be opened, leaves the workspace held before
    // in place.
    if (FAILED(hr)) return hr;
    CComPtr<IWorkspace> workspace;
    hr = CWorkspace::CreateInstance(&workspace);
    if (FAILED(hr)) return hr;
    // The workspace held before goes now, whether or not the load succeeds.
    hold(nullptr);
    hr = static_cast<CWorkspace*>(workspace.p)->Load(file.stream);
    if (FAILED(hr)) return hr;
    // The server takes a reference of its own here; Detach then passes the local one to the
    // client.
    hold(workspace);
    *ppWorkspace = workspace.Detach();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CServer::NewWorkspace(LONG lSubSystemMask, BSTR bstrMapFile, IWorkspace** ppWorkspace) {
  // A create does not replace a held workspace: the client has to close that one first.
  if (m_spWorkspace) return E_FAIL;
  if (!ppWorkspace) return E_POINTER;
  *ppWorkspace = nullptr;
  // One bit outside the offered ones refuses the whole request.
  if (lSubSystemMask & ~SUB_SYS_MASK_OFFERED) return invalidRequest();
  try {
    // The image the module question reads is the one the workspace loads.
    ReleaseImage image;
    const bool modules = (lSubSystemMask & SUB_SYS_MASK_FLEX) != 0;
    if (modules) {
      const std::u16string imagePath = imagePathOfRelease(bstrMapFile);
      // A miss (no image kept, another path or a changed file) means the image is read afresh.
      if (!m_heldImage.take(imagePath, image)) {
        const HRESULT hr = readImageOf(imagePath, image);
        if (FAILED(hr)) return hr;
      }
      // Modules were asked for, but the release's image holds none, so the request itself is
      // refused.
      if (image.isModuleImage != VARIANT_TRUE) return invalidRequest();
    } else {
      // A create without modules has no use for the kept image, which would otherwise stay in
      // memory until a later question or create.
      m_heldImage.drop();
    }
    CComPtr<IWorkspace> workspace;
    HRESULT hr = CWorkspace::CreateInstance(&workspace);
    if (FAILED(hr)) return hr;
    hr = static_cast<CWorkspace*>(workspace.p)
             ->InitFromRelease(lSubSystemMask, bstrMapFile, modules ? &image : nullptr);
    if (FAILED(hr)) return hr;
    // Held only after the whole build succeeded, so that after a failure the server still holds
    // nothing and the client can try again.
    hold(workspace);
    *ppWorkspace = workspace.Detach();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// A null map file counts as an empty path, for which imagePathOf gives ".bio".
std::u16string CServer::imagePathOfRelease(BSTR bstrMapFile) {
  return imagePathOf(bstrMapFile ? std::u16string_view(bstrMapFile) : u"");
}

HRESULT CServer::readImageOf(const std::u16string& imagePath, ReleaseImage& image) {
  CComPtr<IFlexEngine> engine;
  const HRESULT hr = createFlexEngine(&engine);
  if (FAILED(hr)) return hr;
  return readReleaseImage(imagePath.c_str(), engine, image);
}

HRESULT CServer::SaveWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName) {
  if (!pWorkspace) return E_POINTER;
  if (!m_pWorkspace || isEmpty(bstrFileName)) return E_FAIL;
  return SaveWorkspaceFile(m_pWorkspace, bstrFileName);
}

HRESULT CServer::get_AvailableSubSystems(LONG* pVal) { return answerOut(pVal, SUB_SYS_MASK_OFFERED); }

// Only the server's reference goes: a client that still has one keeps the object alive. Closing
// with nothing held is S_OK as well.
HRESULT CServer::CloseWorkspace(IWorkspace*) {
  hold(nullptr);
  return S_OK;
}

HRESULT CServer::get_Valid(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bValid); }

// The SUB_SYS_MASK getters all answer through here, which keeps their test of m_bValid in one
// place.
HRESULT CServer::maskValue(LONG value, LONG* pVal) const { return answerIfValid(m_bValid != 0, pVal, value); }

HRESULT CServer::get_SUB_SYS_MASK_CMOS(LONG* pVal) { return maskValue(SUB_SYS_MASK_CMOS, pVal); }
HRESULT CServer::get_SUB_SYS_MASK_SMBIOS(LONG* pVal) { return maskValue(SUB_SYS_MASK_SMBIOS, pVal); }
HRESULT CServer::get_SUB_SYS_MASK_ENVCTL(LONG* pVal) { return maskValue(SUB_SYS_MASK_ENVCTL, pVal); }
HRESULT CServer::get_SUB_SYS_MASK_SPLASH(LONG* pVal) { return maskValue(SUB_SYS_MASK_SPLASH, pVal); }
HRESULT CServer::get_SUB_SYS_MASK_BOM(LONG* pVal) { return maskValue(SUB_SYS_MASK_BOM, pVal); }
HRESULT CServer::get_SUB_SYS_MASK_FLEX(LONG* pVal) { return maskValue(SUB_SYS_MASK_FLEX, pVal); }

// The mask is the whole new choice, not a difference: components missing from it are dropped, new
// ones are added.
HRESULT CServer::ChangeWorkspace(IWorkspace* pWorkspace, LONG lSubSystemMask) {
  if (!pWorkspace) return E_POINTER;
  if (!m_pWorkspace) return E_FAIL;
  if (lSubSystemMask & ~SUB_SYS_MASK_OFFERED) return invalidRequest();
  // Modules can be chosen only if the release has them, which the held workspace recorded.
  if (lSubSystemMask & SUB_SYS_MASK_FLEX) {
    VARIANT_BOOL available = VARIANT_FALSE;
    const HRESULT hr = m_pWorkspace->IsFlexAvailable(&available);
    if (FAILED(hr)) return hr;
    if (!available) return invalidRequest();
  }
  return m_pWorkspace->ChangeSubsystems(lSubSystemMask);
}

HRESULT CServer::UpdateWorkspace(IWorkspace*, BSTR bstrFileName) {
  if (!m_pWorkspace) return E_FAIL;
  const HRESULT hr = m_pWorkspace->UpdateFromMap(bstrFileName);
  if (FAILED(hr)) return hr;
  // The modules move only after the rest has succeeded. This call has nowhere to return their own
  // result or the splash file, so it passes null for both.
  return successAsOk(m_pWorkspace->UpdateFlexFromMap(bstrFileName, nullptr, nullptr));
}

HRESULT CServer::IsFlexBios(BSTR bstrMapFile, VARIANT_BOOL* bFlexBios) {
  if (!bFlexBios) return E_POINTER;
  *bFlexBios = VARIANT_FALSE;
  try {
    ReleaseImage image;
    const std::u16string imagePath = imagePathOfRelease(bstrMapFile);
    // Has to come before the read: a state taken afterwards would hide a change made while
    // reading.
    const auto before = HeldImage::stateOf(imagePath);
    const HRESULT hr = readImageOf(imagePath, image);
    if (FAILED(hr)) {
      // An image kept by an earlier question must not outlive a failed one.
      m_heldImage.drop();
      return hr;
    }
    m_heldImage.keep(imagePath, before, image);
    *bFlexBios = image.isModuleImage ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CServer::IsZephraneBIOS(BSTR bstrMapFile, VARIANT_BOOL* bZephraneBIOS) {
  if (!bZephraneBIOS) return E_POINTER;
  *bZephraneBIOS = VARIANT_FALSE;
  try {
    // The release's feature lists, and whether a load would refuse it; its
    // form model is built only by the workspace.
    auto reader = std::make_unique<CVeltoMapReader>();
    // A missing or refused release is answered with false and S_OK, not with an error.
    if (!bstrMapFile || FAILED(reader->CheckRelease(bstrMapFile, u"eng"))) return S_OK;
    LONG thermal = 0;
    // True if HasGuidLists gives 0, or if HasThermalGuid succeeds with exactly -1. As thermal
    // starts at 0, a value left unset counts as false.
    const bool zephrane =
        reader->HasGuidLists() == 0 || (SUCCEEDED(reader->HasThermalGuid(&thermal)) && thermal == -1);
    *bZephraneBIOS = zephrane ? VARIANT_TRUE : VARIANT_FALSE;
  } catch (const std::bad_alloc&) {
    // A release that cannot be read has no fan control.
  }
  return S_OK;
}

HRESULT CServer::get_EfiFlexEngineVersion(BSTR* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  // The version is asked of a new engine, so neither a release nor a workspace is needed.
  CComPtr<IFlexEngine> engine;
  const HRESULT hr = createFlexEngine(&engine);
  if (FAILED(hr)) return hr;
  return engine->GetVersion(pVal);
}

HRESULT CServer::UpdateNonFlexWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName) {
  if (!pWorkspace || !bstrFileName) return E_POINTER;
  if (!m_pWorkspace) return E_FAIL;
  return successAsOk(m_pWorkspace->UpdateFromMap(bstrFileName));
}

HRESULT CServer::UpdateFlexWorkspace(IWorkspace* pWorkspace, BSTR bstrFileName, HRESULT* phUpdateArgs,
                                     BSTR* pbstrSplashFile) {
  // The splash file pointer may be null and is passed on untested, as UpdateWorkspace does with
  // its null; the modules' own result must have a place to go.
  if (!pWorkspace || !bstrFileName || !phUpdateArgs) return E_POINTER;
  if (!m_pWorkspace) return E_FAIL;
  return successAsOk(m_pWorkspace->UpdateFlexFromMap(bstrFileName, phUpdateArgs, pbstrSplashFile));
}

HRESULT CServer::UpdateThermalSettings(VARIANT_BOOL* vbLostSettings) {
  if (!vbLostSettings) return E_POINTER;
  if (!m_pWorkspace) return E_FAIL;
  return successAsOk(m_pWorkspace->UpdateThermalSettings(vbLostSettings));
}

// Resets the fan control component whether or not the workspace's mask includes it.
HRESULT CServer::ResetThermalSettings() {
  if (!m_pWorkspace || !m_pWorkspace->m_spTherm) return E_FAIL;
  return successAsOk(m_pWorkspace->m_spTherm->RestoreTavixDefaults());
}
