#include "server/fancontrol/CoThermSetting.h"

#include <new>

#include "server/common/ListWalk.h"
#include "server/common/NodeText.h"
#include "server/common/OutValue.h"
#include "server/fancontrol/ThermTexts.h"
#include "server/fancontrol/ThermVariant.h"

namespace {

// A failure whose cause has no text of its own still replaces older error information.
constexpr char16_t kNoText[] = u"";

HRESULT copyOut(const CComVariant& value, VARIANT* pVal) {
  VariantInit(pVal);
  return VariantCopy(pVal, &value);
}

HRESULT storeText(CComBSTR& field, LPCOLESTR text) {
  CComBSTR copy(text);
  if (!copy) return E_OUTOFMEMORY;
  field = std::move(copy);
  return S_OK;
}

}  // namespace

HRESULT CCoThermSetting::FinalConstruct() {
  m_bRequiresSave = TRUE;
  m_hasChoices = 0;
  m_valueMax = LONG{0};
  m_valueMin = LONG{0};
  m_lTag = 0;
  m_bBolded = VARIANT_FALSE;
  m_bModified = VARIANT_FALSE;
  m_bstrDescription = u"";
  m_bstrName = u"";
  return m_bstrDescription && m_bstrName ? S_OK : E_OUTOFMEMORY;
}

void CCoThermSetting::FinalRelease() { m_spChoices.Release(); }

HRESULT CCoThermSetting::get_Name(BSTR* pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  if (!m_bstrName) return Error(therm_text::kNoName, GUID_NULL, E_FAIL);
  return node_text::copyOut(m_bstrName, pVal);
}

HRESULT CCoThermSetting::get_ValueMax(VARIANT* pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  if (m_hasChoices) return Error(therm_text::kUsesChoices, GUID_NULL, E_FAIL);
  const HRESULT hr = copyOut(m_valueMax, pVal);
  return FAILED(hr) ? Error(kNoText, GUID_NULL, hr) : S_OK;
}

HRESULT CCoThermSetting::get_ValueMin(VARIANT* pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  if (m_hasChoices) return Error(therm_text::kUsesChoices, GUID_NULL, E_FAIL);
  const HRESULT hr = copyOut(m_valueMin, pVal);
  return FAILED(hr) ? Error(kNoText, GUID_NULL, hr) : S_OK;
}

HRESULT CCoThermSetting::get_Value(VARIANT* pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  const HRESULT hr = copyOut(m_value, pVal);
  return FAILED(hr) ? Error(kNoText, GUID_NULL, hr) : S_OK;
}

HRESULT CCoThermSetting::checkValue(const VARIANT& value, bool refuseDecimalText) {
  VARIANT_BOOL choices = VARIANT_FALSE;
  if (FAILED(HasChoices(&choices))) return Error(therm_text::kHasChoicesUnknown, GUID_NULL, E_FAIL);
  bool valid = false;
  const HRESULT hr = choices ? CheckChoice(value, &valid) : CheckRange(value, &valid);
  // A range takes whole numbers only; text with a decimal point is not one.
  if (SUCCEEDED(hr) && valid && !choices && refuseDecimalText && value.vt == VT_BSTR && value.bstrVal) {
    for (UINT i = 0; i < SysStringLen(value.bstrVal); ++i)
      if (value.bstrVal[i] == u'.') valid = false;
  }
  if (FAILED(hr) || !valid) return Error(therm_text::kValueNotValid, GUID_NULL, E_FAIL);
  return S_OK;
}

HRESULT CCoThermSetting::put_Value(VARIANT newVal) {
  try {
    HRESULT hr = checkValue(newVal, true);
    if (FAILED(hr)) return hr;
    // Compared in the type of the current value; a setting without one yet compares as empty.
    CComVariant converted;
    if (m_value.vt != VT_EMPTY) {
      hr = therm_variant::convertedCopy(newVal, m_value.vt, converted);
      if (FAILED(hr)) return Error(kNoText, GUID_NULL, hr);
    }
    CComVariant stored;
    hr = stored.Copy(&newVal);
    // A range value reaches the DOS tool as an integer, so a fraction is kept as the integer it was checked
    // as.
    if (SUCCEEDED(hr) && !m_hasChoices && therm_variant::isFractionalType(stored.vt))
      hr = therm_variant::changeType(stored, VT_I4);
    if (SUCCEEDED(hr) && stored.vt == VT_BSTR) hr = keepAsChecked(stored);
    if (FAILED(hr)) return Error(kNoText, GUID_NULL, hr);
    if (!therm_variant::equal(converted, m_value)) m_bModified = VARIANT_TRUE;
    m_value.Attach(&stored);
    m_bRequiresSave = TRUE;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CCoThermSetting::get_tag(LONG* pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  *pVal = m_lTag;
  return S_OK;
}

HRESULT CCoThermSetting::get_Description(BSTR* pVal) {
  if (!pVal) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  if (!m_bstrDescription) return Error(therm_text::kNoDescription, GUID_NULL, E_FAIL);
  return node_text::copyOut(m_bstrDescription, pVal);
}

HRESULT CCoThermSetting::GetChoices(IThermChoiceList** ppChoices) {
  if (!ppChoices) return Error(therm_text::kInvalidPointer, GUID_NULL, E_FAIL);
  *ppChoices = nullptr;
  if (!m_spChoices) return Error(therm_text::kNoChoices, GUID_NULL, E_FAIL);
  return m_spChoices.CopyTo(ppChoices);
}

HRESULT CCoThermSetting::HasChoices(VARIANT_BOOL* pbHasChoices) {
  if (!pbHasChoices) return Error(therm_text::kInvalidPointer, GUID_NULL, E_FAIL);
  *pbHasChoices = m_hasChoices == 1 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CCoThermSetting::RestoreTavixDefault() {
  const bool changes = !therm_variant::equal(m_value, m_default);
  const HRESULT hr = m_value.Copy(&m_default);
  if (FAILED(hr)) return Error(kNoText, GUID_NULL, hr);
  // A value put back is a change to save, though no edit of the user's.
  if (changes) m_bRequiresSave = TRUE;
  return S_OK;
}

HRESULT CCoThermSetting::get_Bolded(VARIANT_BOOL* pVal) {
  if (!pVal) return E_FAIL;
  *pVal = m_bBolded;
  return S_OK;
}

HRESULT CCoThermSetting::put_Bolded(VARIANT_BOOL newVal) {
  m_bBolded = newVal;
  return S_OK;
}

HRESULT CCoThermSetting::get_Modified(VARIANT_BOOL* pVal) {
  return answerOut(pVal, m_bModified ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CCoThermSetting::SetChoices(IThermChoiceList* pChoices) {
  if (!pChoices) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  m_spChoices = pChoices;
  m_hasChoices = 1;
  m_bRequiresSave = TRUE;
  return S_OK;
}

HRESULT CCoThermSetting::SetDefault(const VARIANT& value) {
  try {
    HRESULT hr = checkValue(value, false);
    if (FAILED(hr)) return hr;
    CComVariant defaultValue, current;
    hr = defaultValue.Copy(&value);
    if (SUCCEEDED(hr)) hr = current.Copy(&value);
    if (FAILED(hr)) return Error(kNoText, GUID_NULL, hr);
    m_default.Attach(&defaultValue);
    m_value.Attach(&current);
    m_bRequiresSave = TRUE;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CCoThermSetting::SetDescription(LPCOLESTR text) {
  if (!text) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  const HRESULT hr = storeText(m_bstrDescription, text);
  if (SUCCEEDED(hr)) m_bRequiresSave = TRUE;
  return hr;
}

HRESULT CCoThermSetting::SetName(LPCOLESTR text) {
  if (!text) return Error(therm_text::kInvalidPointer, GUID_NULL, E_POINTER);
  const HRESULT hr = storeText(m_bstrName, text);
  if (SUCCEEDED(hr)) m_bRequiresSave = TRUE;
  return hr;
}

HRESULT CCoThermSetting::setLimit(CComVariant& limit, const VARIANT& value) {
  CComVariant converted;
  const HRESULT hr = therm_variant::convertedCopy(value, VT_I4, converted);
  if (FAILED(hr)) return Error(kNoText, GUID_NULL, hr);
  m_hasChoices = 0;
  m_spChoices.Release();
  limit.Attach(&converted);
  m_bRequiresSave = TRUE;
  return S_OK;
}

HRESULT CCoThermSetting::SetValueMax(const VARIANT& value) { return setLimit(m_valueMax, value); }

HRESULT CCoThermSetting::SetValueMin(const VARIANT& value) { return setLimit(m_valueMin, value); }

HRESULT CCoThermSetting::SetTag(LONG tag) {
  m_lTag = tag;
  m_bRequiresSave = TRUE;
  return S_OK;
}

HRESULT CCoThermSetting::keepAsChecked(CComVariant& text) {
  CComVariant number;
  if (!m_hasChoices) {
    // As CheckRange read it.
    const HRESULT hr = therm_variant::convertedCopy(text, VT_I4, number);
    if (FAILED(hr)) return hr;
  } else {
    bool valid = false;
    if (FAILED(matchChoice(text, &valid, &number)) || !valid) return S_OK;
  }
  std::u16string plain;
  // A text choice, matched as text, stays as given.
  if (!therm_variant::plainDecimalText(number, plain)) return S_OK;
  CComVariant kept(plain.c_str());
  if (kept.vt != VT_BSTR) return E_OUTOFMEMORY;
  text.Attach(&kept);
  return S_OK;
}

HRESULT CCoThermSetting::CheckChoice(const VARIANT& value, bool* valid) {
  return matchChoice(value, valid, nullptr);
}

HRESULT CCoThermSetting::matchChoice(const VARIANT& value, bool* valid, CComVariant* matched) {
  if (!valid) return E_POINTER;
  LONG count = 0;
  if (!m_spChoices || FAILED(m_spChoices->get_Count(&count))) return E_FAIL;
  *valid = false;
  if (count == 0) return S_OK;
  CComVariant kept;
  if (FAILED(kept.Copy(&value))) return E_FAIL;
  // Every choice is visited, also after a match. A failing list call is E_FAIL.
  HRESULT visitAnswer = S_OK;
  const HRESULT hr = walkList<IThermChoice>(m_spChoices.p, [&](IThermChoice* choice) -> HRESULT {
    CComVariant allowed;
    if (FAILED(choice->get_Value(&allowed))) return visitAnswer = E_FAIL;
    if (SUCCEEDED(therm_variant::changeType(kept, allowed.vt)) && therm_variant::equal(kept, allowed)) {
      if (matched && !*valid && FAILED(matched->Copy(&allowed))) return visitAnswer = E_OUTOFMEMORY;
      *valid = true;
    }
    return S_OK;
  });
  if (SUCCEEDED(hr)) return S_OK;
  return FAILED(visitAnswer) ? visitAnswer : E_FAIL;
}

HRESULT CCoThermSetting::CheckRange(const VARIANT& value, bool* valid) {
  if (!valid) return Error(therm_text::kInvalidPointer, GUID_NULL, E_FAIL);
  HRESULT hr = therm_variant::changeType(m_valueMax, VT_I4);
  if (SUCCEEDED(hr)) hr = therm_variant::changeType(m_valueMin, VT_I4);
  CComVariant given;
  if (SUCCEEDED(hr)) hr = therm_variant::convertedCopy(value, VT_I4, given);
  if (FAILED(hr)) return Error(kNoText, GUID_NULL, hr);
  *valid = m_valueMin.lVal <= given.lVal && given.lVal <= m_valueMax.lVal;
  return S_OK;
}

HRESULT CCoThermSetting::GetVariantSizeMax(const VARIANT& value, ULONG* size) {
  if (!size) return E_POINTER;
  if ((value.vt & (VT_ARRAY | VT_BYREF)) != 0 || value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN)
    return E_FAIL;
  *size = value.vt == VT_BSTR ? 2 * SysStringLen(value.bstrVal) + 24 : 22;
  return S_OK;
}
