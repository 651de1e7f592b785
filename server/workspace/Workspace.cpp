// The workspace object: construction from a release, the component getters,
// the change of components and the fan-control review marks.

#include "server/workspace/Workspace.h"

#include <memory>
#include <new>

#include "server/common/OutValue.h"
#include "server/fancontrol/CoTherm.h"
#include "server/modules/Flex.h"
#include "server/release/VeltoMapReader.h"
#include "server/report/Report.h"
#include "server/setup/Config.h"
#include "server/smbios/SmbiosList.h"
#include "server/typelib/ServerErrors.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/ThermTreeWalk.h"

namespace {

// In UTF-16 units, applied after the extension has been added.
constexpr std::size_t kMaxImagePath = 260;

// An empty text is answered with S_OK and a null BSTR, which COM reads as the empty string; any
// other is copied, and the caller frees the copy.
HRESULT copyOut(const CComBSTR& text, BSTR* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  if (text.Length() == 0) return S_OK;
  return text.CopyTo(pVal);
}

}  // namespace

// A dot starts an extension only after the last separator: "C:\rel\P07.map" gives
// "C:\rel\P07.bio", while "C:\rel.1\P07" keeps its folder's dot and gives "C:\rel.1\P07.bio".
std::u16string imagePathOf(std::u16string_view mapFilePath) {
  const std::size_t folderEnd = mapFilePath.find_last_of(u"/\\:");
  const std::size_t nameStart = folderEnd == std::u16string_view::npos ? 0 : folderEnd + 1;
  const std::size_t dot = mapFilePath.find_last_of(u'.');
  std::u16string path(
      mapFilePath.substr(0, dot != std::u16string_view::npos && dot >= nameStart ? dot : mapFilePath.size()));
  path += u".bio";
  if (path.size() > kMaxImagePath) path.resize(kMaxImagePath);
  return path;
}

void CWorkspace::takeReleaseIdentity(const CVeltoMapReader& reader, BSTR mapFilePath) {
  CComBSTR buildDate(reader.GetBuildDate().c_str());
  CComBSTR biosId(reader.GetBiosId().c_str());
  // The version is a copy of the BIOS ID, so after a build get_BIOSVersion and get_BIOSID answer
  // with the same text.
  CComBSTR version(biosId);
  CComBSTR mapFile(mapFilePath);
  m_bstrBIOSBuildDate = std::move(buildDate);
  m_bstrBIOSVersion = std::move(version);
  m_bstrBIOSID = std::move(biosId);
  m_bstrMapFilePath = std::move(mapFile);
}

void CWorkspace::FinalRelease() {
  m_spFlex.Release();
  // m_pFlex borrows the object m_spFlex owned, so it must not stay behind.
  m_pFlex = nullptr;
  m_spCmos.Release();
  m_spSmbiosList.Release();
  m_spTherm.Release();
}

// The smart pointers add references of the workspace's own, so the caller's local pointers may
// release theirs afterwards. The cast requires that flex was made as a CFlex.
void CWorkspace::takeComponents(ICmos* cmos, ISmbiosList* smbios, ITherm* therm, IFlex* flex,
                                LONG flexPresent) {
  m_spCmos = cmos;
  m_spSmbiosList = smbios;
  m_spTherm = therm;
  m_spFlex = flex;
  m_pFlex = static_cast<CFlex*>(flex);
  m_lFlexPresent = flexPresent;
}

// Backs the four component getters. A workspace not yet valid is E_FAIL; a component that was not
// chosen is E_ACCESSDENIED, although its object may well exist; a chosen one without an object is
// E_FAIL. On success the caller owns the added reference.
template <class Interface>
HRESULT CWorkspace::handOut(LONG bit, Interface* component, Interface** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  if (!m_bValid) return E_FAIL;
  if (!(m_lSubsystemMask & bit)) return E_ACCESSDENIED;
  if (!component) return E_FAIL;
  component->AddRef();
  *pVal = component;
  return S_OK;
}

HRESULT CWorkspace::get_Cmos(ICmos** pVal) { return handOut<ICmos>(SUB_SYS_MASK_CMOS, m_spCmos, pVal); }
HRESULT CWorkspace::get_SmbiosList(ISmbiosList** pVal) {
  return handOut<ISmbiosList>(SUB_SYS_MASK_SMBIOS, m_spSmbiosList, pVal);
}
HRESULT CWorkspace::get_Therm(ITherm** pVal) { return handOut<ITherm>(SUB_SYS_MASK_ENVCTL, m_spTherm, pVal); }
HRESULT CWorkspace::get_Flex(IFlex** pVal) { return handOut<IFlex>(SUB_SYS_MASK_FLEX, m_spFlex, pVal); }

HRESULT CWorkspace::get_Valid(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bValid); }

HRESULT CWorkspace::get_SubsystemMask(LONG* pVal) { return answerOut(pVal, m_lSubsystemMask); }

// Either of the two bits is enough; a workspace with neither of them answers false.
HRESULT CWorkspace::get_MapFileInUse(VARIANT_BOOL* pVal) {
  return answerOut(
      pVal, m_lSubsystemMask & (SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SPLASH) ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CWorkspace::get_BIOSBuildDate(BSTR* pVal) { return copyOut(m_bstrBIOSBuildDate, pVal); }
HRESULT CWorkspace::get_BIOSVersion(BSTR* pVal) { return copyOut(m_bstrBIOSVersion, pVal); }
HRESULT CWorkspace::get_BIOSID(BSTR* pVal) { return copyOut(m_bstrBIOSID, pVal); }
HRESULT CWorkspace::get_IniFilePath(BSTR* pVal) { return copyOut(m_bstrIniFilePath, pVal); }
HRESULT CWorkspace::get_MapFilePath(BSTR* pVal) { return copyOut(m_bstrMapFilePath, pVal); }

// Whether the release has modules, not whether they are chosen: the mask tells that.
HRESULT CWorkspace::IsFlexAvailable(VARIANT_BOOL* bFlexAvailable) {
  return answerOut(bFlexAvailable, m_lFlexPresent ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CWorkspace::CheckBiosCompatibility(LONG, bool* supported) {
  if (!supported) return E_POINTER;
  *supported = true;
  return S_OK;
}

// The flag is asked of the reader only after Load has filled it. An unsupported release gets its
// own code, so that a client can tell it from a file that failed to read.
HRESULT CWorkspace::loadSupportedRelease(CVeltoMapReader& reader, BSTR bstrMapFile) {
  HRESULT hr = reader.Load(bstrMapFile, u"eng");
  if (FAILED(hr)) return hr;
  LONG compatible = 0;
  hr = reader.HasCompatibilityGuid(&compatible);
  if (FAILED(hr)) return hr;
  bool supported = false;
  hr = CheckBiosCompatibility(compatible, &supported);
  if (FAILED(hr)) return hr;
  return supported ? S_OK : QRN_E_RELEASE_NOT_SUPPORTED;
}

LONG CWorkspace::capsulePresent(IFlex* flex, BSTR bstrMapFile) {
  const CComBSTR imagePath(imagePathOf(bstrMapFile ? std::u16string_view(bstrMapFile) : u"").c_str());
  LONG present = 0;
  // A failed check counts as no modules. Setting 0 again covers a call that wrote a value before
  // it failed.
  if (FAILED(flex->CheckIfFlexCapsule(imagePath, &present))) present = 0;
  return present;
}

HRESULT CWorkspace::modulesOfRelease(BSTR bstrMapFile, const ReleaseImage* image, CComPtr<IFlex>& flex,
                                     LONG& flexPresent) {
  HRESULT hr = CFlex::CreateInstance(&flex);
  if (FAILED(hr)) return hr;
  CFlex* const modules = static_cast<CFlex*>(flex.p);
  const CComBSTR imagePath(imagePathOf(bstrMapFile ? std::u16string_view(bstrMapFile) : u"").c_str());
  // The image's one test answers both whether its modules load and whether the release has them.
  VARIANT_BOOL isModuleImage = image ? image->isModuleImage : VARIANT_FALSE;
  // Without a given image, InitFromBiosFile reports the test's answer through isModuleImage; with
  // one, the answer was copied from it above.
  hr = image ? modules->InitFromImage(*image, imagePath)
             : modules->InitFromBiosFile(imagePath, &isModuleImage);
  if (FAILED(hr)) return hr;
  // Turned into 1 or 0 because VARIANT_TRUE itself is -1.
  flexPresent = isModuleImage ? 1 : 0;
  return S_OK;
}

HRESULT CWorkspace::InitSubsystems(LONG lSubsysMask, BSTR bstrMapFile) {
  return InitFromRelease(lSubsysMask, bstrMapFile, nullptr);
}

// Works in three stages: the map file is tested and loaded, the four components are made in local
// pointers, and then the identity, components, mask and flags are taken over. Each return before
// the last stage releases whatever was made so far.
HRESULT CWorkspace::InitFromRelease(LONG lSubsysMask, BSTR bstrMapFile, const ReleaseImage* image) {
  // An object is built once; a valid workspace reaches another release through the Update methods
  // instead.
  if (m_bValid) return E_FAIL;
  try {
    auto reader = std::make_unique<CVeltoMapReader>();
    VARIANT_BOOL complete = VARIANT_FALSE;
    HRESULT hr = CVeltoMapReader::IsValidMapFile(bstrMapFile, &complete);
    if (FAILED(hr)) return hr;
    if (complete != VARIANT_TRUE) return QRN_E_MAP_INCOMPLETE;
    DWORD revision = 0;
    hr = CVeltoMapReader::GetMapFileVersion(bstrMapFile, &revision);
    if (FAILED(hr)) return hr;
    // Revisions 1 and 2 are accepted: 0 is answered as an incomplete map, 3 and above as too new.
    if (revision < 1) return QRN_E_MAP_INCOMPLETE;
    if (revision > 2) return QRN_E_MAP_REVISION_TOO_NEW;
    hr = loadSupportedRelease(*reader, bstrMapFile);
    if (FAILED(hr)) return hr;

    // Everything is built aside and taken over only when the whole build
    // succeeded, so a failure leaves the workspace as it was.
    CComPtr<ICmos> cmos;
    hr = CConfig::CreateInstance(&cmos);
    if (FAILED(hr)) return hr;
    // The reader is destroyed when this method returns, so the settings must not depend on it
    // after the build.
    hr = static_cast<CConfig*>(cmos.p)->BuildFromMap(reader.get());
    if (FAILED(hr)) return hr;
    // Fan control and the SMBIOS list are only created here; unlike the setup settings, they take
    // nothing from the reader in this method.
    CComPtr<ITherm> therm;
    hr = CCoTherm::CreateInstance(&therm);
    if (FAILED(hr)) return hr;
    CComPtr<ISmbiosList> smbios;
    hr = CSmbiosList::CreateInstance(&smbios);
    if (FAILED(hr)) return hr;
    CComPtr<IFlex> flex;
    LONG flexPresent = 0;
    hr = modulesOfRelease(bstrMapFile, image, flex, flexPresent);
    if (FAILED(hr)) return hr;

    // Comes first because it still allocates and may throw; the steps after it only take
    // references and set plain values, so the workspace cannot end up half changed.
    takeReleaseIdentity(*reader, bstrMapFile);
    takeComponents(cmos, smbios, therm, flex, flexPresent);
    // All four components exist whatever was chosen; the mask decides which of them handOut gives
    // away.
    AddSubsystems(lSubsysMask);
    m_bValid = VARIANT_TRUE;
    // A new workspace has not been written to a file yet, so it needs saving even if no component
    // reports a change.
    m_bRequiresSave = VARIANT_TRUE;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// The workspace's own flag is asked first, then the components in turn; the first one with changes
// settles the answer.
HRESULT CWorkspace::get_RequiresSave(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = VARIANT_FALSE;
  if (m_bRequiresSave) {
    *pVal = VARIANT_TRUE;
    return S_OK;
  }
  IUnknown* components[] = {m_spCmos, m_spFlex, m_spSmbiosList, m_spTherm};
  for (IUnknown* component : components) {
    if (!component) continue;
    CComPtr<IPersistStreamInit> persist;
    // A component that cannot be asked fails the call, since answering false could lose a user's
    // changes.
    if (FAILED(component->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))))
      return E_FAIL;
    const HRESULT hr = persist->IsDirty();
    if (FAILED(hr)) return E_FAIL;
    // IsDirty answers S_OK for changed and S_FALSE for unchanged. Both are successes, so SUCCEEDED
    // would not tell them apart.
    if (hr == S_OK) {
      *pVal = VARIANT_TRUE;
      return S_OK;
    }
  }
  return S_OK;
}

// Bits that are not offered are ignored here, as InitSubsystems passes on its mask untested.
void CWorkspace::AddSubsystems(LONG mask) { m_lSubsystemMask |= mask & SUB_SYS_MASK_OFFERED; }

// Dropping a component resets its contents and then clears its bit. The object itself stays, so
// the component can be chosen again later without reading the release, and starts from its reset
// state.
HRESULT CWorkspace::DropSubsystems(LONG mask) {
  if (mask & SUB_SYS_MASK_CMOS) {
    if (!m_spCmos) return E_FAIL;
    HRESULT hr = m_spCmos->RestoreTavixDefaults();
    if (SUCCEEDED(hr)) hr = m_spCmos->ClearLockHideSettings();
    if (FAILED(hr)) return E_FAIL;
    m_lSubsystemMask &= ~SUB_SYS_MASK_CMOS;
  }
  if (mask & SUB_SYS_MASK_SMBIOS) {
    if (!m_spSmbiosList) return E_FAIL;
    // Compared with S_OK itself, so another success code such as S_FALSE also counts as a failure.
    if (m_spSmbiosList->ClearAllStrings() != S_OK || m_spSmbiosList->ResetAllPromptFlags() != S_OK)
      return E_FAIL;
    m_lSubsystemMask &= ~SUB_SYS_MASK_SMBIOS;
  }
  if (mask & SUB_SYS_MASK_ENVCTL) {
    if (!m_spTherm) return E_FAIL;
    m_spTherm->RestoreTavixDefaults();
    m_lSubsystemMask &= ~SUB_SYS_MASK_ENVCTL;
  }
  if (mask & SUB_SYS_MASK_FLEX) {
    if (!m_spFlex) return E_FAIL;
    m_spFlex->RestoreTavixDefaults();
    m_lSubsystemMask &= ~SUB_SYS_MASK_FLEX;
  }
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

// Going from CMOS and SMBIOS to CMOS and FLEX, the first step drops SMBIOS and the second adds
// FLEX. CMOS is in both masks, so its settings are not touched.
HRESULT CWorkspace::ChangeSubsystems(LONG newMask) {
  if (FAILED(DropSubsystems(m_lSubsystemMask & ~newMask))) return E_FAIL;
  AddSubsystems(newMask & ~m_lSubsystemMask);
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

// A bolded setting is one still to be reviewed; once every mark is cleared, get_ThermalNeedsReview
// answers false.
HRESULT CWorkspace::MarkThermalReviewed() {
  return walkThermSettings(m_spTherm, [](const ThermGroupPath&, IThermSetting* setting) {
    return setting->put_Bolded(VARIANT_FALSE);
  });
}

HRESULT CWorkspace::get_ThermalNeedsReview(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = VARIANT_FALSE;
  bool any = false;
  // A visitor can end the walk only by failing, so the tree is walked to its end even after a
  // marked setting was found.
  const HRESULT hr = walkThermSettings(m_spTherm, [&any](const ThermGroupPath&, IThermSetting* setting) {
    VARIANT_BOOL bolded = VARIANT_FALSE;
    const HRESULT got = setting->get_Bolded(&bolded);
    if (SUCCEEDED(got) && bolded) any = true;
    // Returned so that a setting whose mark cannot be read fails the question instead of passing
    // as reviewed.
    return got;
  });
  if (FAILED(hr)) return hr;
  *pVal = any ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CWorkspace::get_Report(IReport** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  CComPtr<IReport> report;
  HRESULT hr = CReport::CreateInstance(&report);
  if (FAILED(hr)) return hr;
  CReport* const impl = static_cast<CReport*>(report.p);
  // The report skips a section whose component it was not given.
  if (m_spCmos) hr = impl->SetCmos(m_spCmos);
  // hr carries over from step to step: the first failure skips all later ones, and an absent
  // component leaves it as it was.
  if (SUCCEEDED(hr) && m_spSmbiosList) hr = impl->SetSmbiosList(m_spSmbiosList);
  if (SUCCEEDED(hr) && m_spTherm) hr = impl->SetTherm(m_spTherm);
  if (SUCCEEDED(hr) && m_spFlex) hr = impl->SetFlex(m_spFlex);
  if (SUCCEEDED(hr)) hr = impl->SetBiosVersion(m_bstrBIOSVersion);
  if (SUCCEEDED(hr)) hr = impl->SetBuildDate(m_bstrBIOSBuildDate);
  if (SUCCEEDED(hr)) hr = impl->SetBiosId(m_bstrBIOSID);
  if (SUCCEEDED(hr)) hr = impl->SetIniFilePath(m_bstrIniFilePath);
  if (SUCCEEDED(hr)) hr = impl->SetMapFilePath(m_bstrMapFilePath);
  // The partly filled report is released with the local pointer, and the caller is left with null.
  if (FAILED(hr)) return hr;
  *pVal = report.Detach();
  return S_OK;
}
