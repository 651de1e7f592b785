#include "server/fancontrol/ThermN6Builder.h"

#include <new>
#include <string>

#include "platform/ComVariant.h"
#include "platform/TextCodec.h"
#include "server/common/ListWalk.h"
#include "server/fancontrol/ThermDepthGuard.h"
#include "server/fancontrol/ThermN6Tables.h"
#include "server/fancontrol/ThermVariant.h"
#include "server/ini/QuarnexParser.h"

namespace {

constexpr const char* kZoneKeys[] = {"TempLow(Celsius)", "TempDelta(Celsius)", "DutyZeroDelta(Celsius)",
                                     "TempAllOn(Celsius)", "ResponseTime(Seconds)"};
constexpr const char* kZoneSections[] = {"Therm.ZoneA", "Therm.ZoneB", "Therm.ZoneC"};
constexpr const char* kFanKeys[] = {"Mapping", "DutyLow(%)", "Frequency(Hertz)"};
constexpr const char* kFanSections[] = {"Therm.FanD", "Therm.FanE/FanF", "Therm.FanG"};

// The section and key of a setting's tag: zones are 1000 to 3999 with keys
// 100 to 500, fans 11000 to 13999 with keys 200 to 400; the last two digits
// do not matter. False for any other tag.
bool sectionAndKeyOf(LONG tag, const char*& section, const char*& key) {
  const LONG q = tag / 10000;
  if (q == 1) {
    const LONG base = (tag - 10000) / 1000 * 1000 + 10000;
    const LONG keyNumber = (tag - base) / 100 * 100;
    if (base < 11000 || base > 13000 || keyNumber < 200 || keyNumber > 400) return false;
    section = kFanSections[(base - 11000) / 1000];
    key = kFanKeys[(keyNumber - 200) / 100];
    return true;
  }
  if (q == 0) {
    const LONG base = tag / 1000 * 1000;
    const LONG keyNumber = (tag - base) / 100 * 100;
    if (base < 1000 || base > 3000 || keyNumber < 100 || keyNumber > 500) return false;
    section = kZoneSections[(base - 1000) / 1000];
    key = kZoneKeys[(keyNumber - 100) / 100];
    return true;
  }
  return false;
}

}  // namespace

CThermN6Builder::CThermN6Builder() { Bind(therm_n6::choices(), therm_n6::settings(), therm_n6::groups()); }

HRESULT CThermN6Builder::WriteIniTree(IThermGroup* group, CQuarnexParser* parser) {
  if (!group || !parser) return E_POINTER;
  const CThermDepthGuard depth;
  if (!depth.ok()) return E_FAIL;
  VARIANT_BOOL has = VARIANT_FALSE;
  if (FAILED(group->get_HasChildren(&has))) return E_FAIL;
  if (has) {
    CComPtr<IThermGroupList> children;
    HRESULT hr = group->get_ChildList(&children);
    if (SUCCEEDED(hr))
      hr = walkList<IThermGroup>(children.p, [&](IThermGroup* child) { return WriteIniTree(child, parser); });
    if (FAILED(hr)) return hr;
  }
  if (FAILED(group->get_HasSettings(&has))) return E_FAIL;
  if (has) {
    CComPtr<IThermSettingList> settings;
    HRESULT hr = group->get_SettingList(&settings);
    if (SUCCEEDED(hr))
      hr = walkList<IThermSetting>(settings.p,
                                   [&](IThermSetting* setting) { return WriteIniSetting(setting, parser); });
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CThermN6Builder::WriteIniSetting(IThermSetting* setting, CQuarnexParser* parser) {
  if (!setting || !parser) return E_POINTER;
  LONG tag = 0;
  if (FAILED(setting->get_tag(&tag))) return E_FAIL;
  const char* section = nullptr;
  const char* key = nullptr;
  if (!sectionAndKeyOf(tag, section, key)) return E_FAIL;
  try {
    CComVariant value;
    if (FAILED(setting->get_Value(&value))) return E_FAIL;
    // "." and no grouping whatever the user's locale: the DOS tool reads this text.
    if (FAILED(therm_variant::changeType(value, VT_BSTR))) return E_FAIL;
    const std::string text =
        utf16ToAnsi(value.bstrVal ? std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal))
                                  : std::u16string_view());
    int status = 0;
    return parser->SetStringValue(section, key, text.c_str(), &status) ? S_OK : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
