// Moving a workspace to another release: the optional modules, the setup
// tree with the release's identity, and the fan-control values. Every step
// is built aside and taken over only when it succeeded, so a failure (or the
// modules query) leaves the workspace on its old release.

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "server/common/ListWalk.h"
#include "server/fancontrol/CoTherm.h"
#include "server/fancontrol/ThermVariant.h"
#include "server/modules/Flex.h"
#include "server/release/VeltoMapReader.h"
#include "server/setup/Config.h"
#include "server/typelib/ServerErrors.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/ThermTreeWalk.h"
#include "server/workspace/Workspace.h"

namespace {

HRESULT checkMapFile(BSTR mapFile) {
  VARIANT_BOOL complete = VARIANT_FALSE;
  HRESULT hr = CVeltoMapReader::IsValidMapFile(mapFile, &complete);
  if (FAILED(hr)) return hr;
  DWORD revision = 0;
  hr = CVeltoMapReader::GetMapFileVersion(mapFile, &revision);
  if (FAILED(hr)) return hr;
  // Revisions 1 and 2 pass. A revision of 0, also the value the local starts with, is answered as
  // incomplete, and 3 or more as too new.
  if (revision < 1) return QRN_E_MAP_INCOMPLETE;
  if (revision > 2) return QRN_E_MAP_REVISION_TOO_NEW;
  return S_OK;
}

// A fan-control setting as the old tree held it, found again by its names.
struct ThermCarryRecord {
  // These three names together are the key by which UpdateThermalSettings finds the setting in the
  // new tree; all of them must match exactly.
  std::u16string parentGroup;
  std::u16string group;
  std::u16string name;
  // Held as text, like the choices, so that old and new values are compared in one type whatever
  // type each tree stores.
  CComVariant value;
  std::vector<CComVariant> choices;
  // Set once a setting of the new tree has the same three names, even if that setting refused the
  // value and went back to its default.
  bool restored = false;
};

HRESULT nameOf(IThermGroup* group, std::u16string& name) {
  CComBSTR text;
  const HRESULT hr = group->get_Name(&text);
  if (FAILED(hr)) return hr;
  name.assign(text.view());
  return S_OK;
}

// The names that place a setting: its group's parent group (empty for a group
// directly under the root, and for the root itself) and its group.
HRESULT placeOf(const ThermGroupPath& groups, std::u16string& parentGroup, std::u16string& group) {
  parentGroup.clear();
  // The path runs from the root to the setting's own group and must not be empty. Root, A, B has
  // size 3, so index 1 gives A as the parent and back() gives B; root, A has size 2 and leaves the
  // parent empty. In a deeper path only the last two names count.
  if (groups.size() >= 3) {
    const HRESULT hr = nameOf(groups[groups.size() - 2], parentGroup);
    if (FAILED(hr)) return hr;
  }
  return nameOf(groups.back(), group);
}

HRESULT valueText(IThermSetting* setting, CComVariant& text) {
  CComVariant value;
  const HRESULT hr = setting->get_Value(&value);
  if (FAILED(hr)) return hr;
  return therm_variant::convertedCopy(value, VT_BSTR, text);
}

// The setting's choice values as text, in list order; none without choices.
HRESULT choiceTexts(IThermSetting* setting, std::vector<CComVariant>& texts) {
  texts.clear();
  VARIANT_BOOL hasChoices = VARIANT_FALSE;
  HRESULT hr = setting->HasChoices(&hasChoices);
  // Without choices this returns the success code with the list already emptied, so a caller
  // cannot tell it from a choice list of no entries except through HasChoices.
  if (FAILED(hr) || !hasChoices) return hr;
  CComPtr<IThermChoiceList> choices;
  hr = setting->GetChoices(&choices);
  if (FAILED(hr)) return hr;
  if (!choices) return E_FAIL;
  return walkList<IThermChoice>(choices.p, [&texts](IThermChoice* choice) {
    CComVariant value;
    HRESULT got = choice->get_Value(&value);
    CComVariant text;
    if (SUCCEEDED(got)) got = therm_variant::convertedCopy(value, VT_BSTR, text);
    if (FAILED(got)) return got;
    texts.push_back(std::move(text));
    return S_OK;
  });
}

HRESULT recordOf(const ThermGroupPath& groups, IThermSetting* setting, ThermCarryRecord& record) {
  HRESULT hr = placeOf(groups, record.parentGroup, record.group);
  if (FAILED(hr)) return hr;
  CComBSTR name;
  if (FAILED(hr = setting->get_Name(&name))) return hr;
  record.name.assign(name.view());
  if (FAILED(hr = valueText(setting, record.value))) return hr;
  return choiceTexts(setting, record.choices);
}

// Order matters: the same texts in another sequence count as different.
bool sameTexts(const std::vector<CComVariant>& left, const std::vector<CComVariant>& right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (!therm_variant::equal(left[i], right[i])) return false;
  }
  return true;
}

// Applies one old record to the matching setting of the new tree; a setting
// that cannot take the old value keeps its default. Marked settings are the
// ones the user should look at again.
HRESULT applyRecord(IThermSetting* setting, ThermCarryRecord& record) {
  CComVariant current;
  HRESULT hr = valueText(setting, current);
  if (FAILED(hr)) return hr;
  // The new tree is freshly created, so the current value is its default. With a default of "40"
  // and an old value of "55" the setting is marked, then given "55"; equal values leave it
  // unmarked here.
  if (!therm_variant::equal(current, record.value) && FAILED(hr = setting->put_Bolded(VARIANT_TRUE)))
    return hr;
  // A refused value does not fail the update. Only failing to restore the default or to set the
  // mark does.
  if (FAILED(setting->put_Value(record.value))) {
    if (FAILED(hr = setting->RestoreTavixDefault())) return hr;
    if (FAILED(hr = setting->put_Bolded(VARIANT_TRUE))) return hr;
  }
  record.restored = true;
  std::vector<CComVariant> choices;
  if (FAILED(hr = choiceTexts(setting, choices))) return hr;
  VARIANT_BOOL hasChoices = VARIANT_FALSE;
  if (FAILED(hr = setting->HasChoices(&hasChoices))) return hr;
  // Even a value carried over unchanged is marked when the choices around it differ from those
  // recorded.
  if (hasChoices && !sameTexts(choices, record.choices)) return setting->put_Bolded(VARIANT_TRUE);
  return S_OK;
}

}  // namespace

// phUpdateArgs works both ways: holding QRN_UPDATE_QUERY it asks a question and receives the
// answer, otherwise its value is handed to TransferSettings, with null standing for 0.
HRESULT CWorkspace::UpdateFlexFromMap(BSTR bstrMapFile, HRESULT* phUpdateArgs, BSTR* pbstrSplashFile) {
  if (!bstrMapFile) return E_POINTER;
  if (pbstrSplashFile) *pbstrSplashFile = nullptr;
  try {
    HRESULT hr = checkMapFile(bstrMapFile);
    if (FAILED(hr)) return hr;
    CComPtr<IFlex> flex;
    LONG flexPresent = 0;
    hr = modulesOfRelease(bstrMapFile, nullptr, flex, flexPresent);
    if (FAILED(hr)) return hr;
    CFlex* const flexImpl = static_cast<CFlex*>(flex.p);

    // The query returns before any member is assigned; the modules object built for it is released
    // on return.
    if (phUpdateArgs && *phUpdateArgs == QRN_UPDATE_QUERY) {
      if (!m_spFlex) return E_FAIL;
      CComBSTR splashFile;
      const HRESULT answer = flexImpl->GetSplashUpdateInfo(m_spFlex, &splashFile);
      if (FAILED(answer)) return answer;
      *phUpdateArgs = answer;
      // Detach passes ownership of the string to the caller; with no out pointer the local frees
      // it.
      if (pbstrSplashFile) *pbstrSplashFile = splashFile.Detach();
      return S_OK;
    }

    LONG mask = m_lSubsystemMask;
    if (mask & SUB_SYS_MASK_FLEX) {
      if (!m_spFlex) return E_FAIL;
      hr = flexImpl->TransferSettings(m_spFlex, phUpdateArgs ? *phUpdateArgs : 0);
      if (FAILED(hr)) return hr;
      // S_FALSE is a success that still switches the modules off: the subsystem bit and the
      // present flag are cleared, while the new modules object is taken over below all the same.
      if (hr == S_FALSE) {
        mask &= ~SUB_SYS_MASK_FLEX;
        flexPresent = 0;
      }
    }
    // Copied before the first member changes, so running out of memory here leaves the workspace
    // untouched.
    CComBSTR mapFile(bstrMapFile);
    m_bstrMapFilePath = std::move(mapFile);
    m_spFlex = flex;
    // A plain pointer to the object m_spFlex keeps alive; the two must always be changed together.
    m_pFlex = flexImpl;
    m_lFlexPresent = flexPresent;
    m_lSubsystemMask = mask;
    m_bRequiresSave = VARIANT_TRUE;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CWorkspace::UpdateFromMap(BSTR bstrMapFile) {
  if (!bstrMapFile) return E_POINTER;
  try {
    auto reader = std::make_unique<CVeltoMapReader>();
    HRESULT hr = loadSupportedRelease(*reader, bstrMapFile);
    if (FAILED(hr)) return hr;

    CComPtr<ICmos> cmos;
    hr = CConfig::CreateInstance(&cmos);
    if (FAILED(hr)) return hr;
    CConfig* const config = static_cast<CConfig*>(cmos.p);
    hr = config->BuildFromMap(reader.get());
    if (FAILED(hr)) return hr;
    // Old setup values are carried over only if the workspace includes this component; otherwise
    // the new tree keeps what BuildFromMap gave it.
    if (m_lSubsystemMask & SUB_SYS_MASK_CMOS) {
      if (!m_spCmos) return E_FAIL;
      CComPtr<IGroupNode> oldRoot;
      hr = m_spCmos->get_DataTree(&oldRoot);
      if (FAILED(hr)) return hr;
      hr = config->CarryOverSettings(oldRoot);
      if (FAILED(hr)) return hr;
    }
    // The modules object itself stays; only its present flag is worked out anew for this release,
    // before the identity changes.
    const LONG flexPresent = m_spFlex ? capsulePresent(m_spFlex, bstrMapFile) : 0;

    takeReleaseIdentity(*reader, bstrMapFile);
    m_spCmos = cmos;
    m_lFlexPresent = flexPresent;
    m_bRequiresSave = VARIANT_TRUE;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Two walks do the work: the first records the old tree as names and texts, the second goes
// through a new tree and applies the matching records. m_spTherm is replaced only after both
// succeeded.
HRESULT CWorkspace::UpdateThermalSettings(VARIANT_BOOL* pbLostSettings) {
  if (!pbLostSettings) return E_POINTER;
  if (!m_spTherm) return E_FAIL;
  try {
    std::vector<ThermCarryRecord> records;
    HRESULT hr =
        walkThermSettings(m_spTherm, [&records](const ThermGroupPath& groups, IThermSetting* setting) {
          ThermCarryRecord record;
          const HRESULT got = recordOf(groups, setting, record);
          if (SUCCEEDED(got)) records.push_back(std::move(record));
          return FAILED(got) ? got : S_OK;
        });
    if (FAILED(hr)) return hr;

    CComPtr<ITherm> therm;
    hr = CCoTherm::CreateInstance(&therm);
    if (FAILED(hr)) return hr;
    hr = walkThermSettings(therm, [&records](const ThermGroupPath& groups, IThermSetting* setting) {
      std::u16string parentGroup, group;
      HRESULT got = placeOf(groups, parentGroup, group);
      CComBSTR name;
      if (SUCCEEDED(got)) got = setting->get_Name(&name);
      if (FAILED(got)) return got;
      bool matched = false;
      // The search does not stop at the first match, so records sharing all three names are each
      // applied in turn and each count as restored.
      for (ThermCarryRecord& record : records) {
        if (record.parentGroup != parentGroup || record.group != group || record.name != name.view())
          continue;
        matched = true;
        if (FAILED(got = applyRecord(setting, record))) return got;
      }
      // A setting the old tree did not have is marked too, since its value is purely the new
      // default.
      return matched ? S_OK : setting->put_Bolded(VARIANT_TRUE);
    });
    if (FAILED(hr)) return hr;

    bool lost = false;
    // One old setting without a counterpart in the new tree is enough to report a loss; the call
    // still succeeds. A value replaced by the default is not reported here, only marked.
    for (const ThermCarryRecord& record : records) lost = lost || !record.restored;
    m_spTherm = therm;
    m_bRequiresSave = VARIANT_TRUE;
    *pbLostSettings = lost ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
