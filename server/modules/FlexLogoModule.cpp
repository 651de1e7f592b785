#include "server/modules/FlexLogoModule.h"

#include "platform/ComBSTR.h"
#include "server/common/OutValue.h"
#include "server/modules/FlexEngineAccess.h"
#include "server/modules/FlexModuleVelto.h"
#include "server/typelib/ServerErrors.h"

HRESULT CFlexLogoModule::Create(IFlexEngineModule* pModule, IFlexModule** ppModule) {
  if (!ppModule) return E_POINTER;
  *ppModule = nullptr;
  if (!pModule) return E_POINTER;
  CComObject<CFlexLogoModule>* object = nullptr;
  HRESULT hr = CComObject<CFlexLogoModule>::CreateInstance(&object);
  if (FAILED(hr)) return hr;
  object->AddRef();
  hr = pModule->QueryInterface(IID_IFlexEngineLogo, reinterpret_cast<void**>(&object->m_spEngineLogo));
  if (SUCCEEDED(hr)) hr = CFlexModuleVelto::Create(pModule, &object->m_spInner);
  if (SUCCEEDED(hr)) {
    object->m_spEngineModule = pModule;
    hr = object->QueryInterface(IID_IFlexModule, reinterpret_cast<void**>(ppModule));
  }
  object->Release();
  return hr;
}

template <class T>
HRESULT CFlexLogoModule::inner(HRESULT (IFlexModule::*getter)(T*), T* pVal) {
  if (!pVal) return E_POINTER;
  if (!m_spInner) return E_FAIL;
  return (m_spInner.p->*getter)(pVal);
}

HRESULT CFlexLogoModule::get_InUpdate(VARIANT_BOOL* pVal) { return inner(&IFlexModule::get_InUpdate, pVal); }
HRESULT CFlexLogoModule::get_Required(VARIANT_BOOL* pVal) { return inner(&IFlexModule::get_Required, pVal); }
HRESULT CFlexLogoModule::get_UserUpdateable(VARIANT_BOOL* pVal) {
  return inner(&IFlexModule::get_UserUpdateable, pVal);
}
HRESULT CFlexLogoModule::get_LongDescription(BSTR* pVal) {
  return inner(&IFlexModule::get_LongDescription, pVal);
}
HRESULT CFlexLogoModule::get_ShortDescription(BSTR* pVal) {
  return inner(&IFlexModule::get_ShortDescription, pVal);
}
HRESULT CFlexLogoModule::get_Handle(GUID* pVal) { return inner(&IFlexModule::get_Handle, pVal); }
HRESULT CFlexLogoModule::get_Type(MODULE_TYPE* pVal) { return inner(&IFlexModule::get_Type, pVal); }
HRESULT CFlexLogoModule::get_ContainsUserData(VARIANT_BOOL* pVal) {
  return inner(&IFlexModule::get_ContainsUserData, pVal);
}
HRESULT CFlexLogoModule::get_Default(VARIANT_BOOL* pVal) { return inner(&IFlexModule::get_Default, pVal); }
HRESULT CFlexLogoModule::get_InUpdateLocked(VARIANT_BOOL* pVal) {
  return inner(&IFlexModule::get_InUpdateLocked, pVal);
}
HRESULT CFlexLogoModule::get_Displayable(VARIANT_BOOL* pVal) {
  return inner(&IFlexModule::get_Displayable, pVal);
}

HRESULT CFlexLogoModule::put_InUpdate(VARIANT_BOOL newVal) {
  if (!m_spInner) return E_FAIL;
  return m_spInner->put_InUpdate(newVal ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CFlexLogoModule::badgeLocation(HRESULT (IFlexEngineLogo::*getter)(LONG*), LONG* pVal) {
  if (!pVal) return E_POINTER;
  if (!m_spEngineLogo) return E_FAIL;
  return (m_spEngineLogo.p->*getter)(pVal);
}

HRESULT CFlexLogoModule::setBadgeLocation(HRESULT (IFlexEngineLogo::*setter)(LONG), LONG newVal,
                                          LONG maximum) {
  if (newVal < 0 || newVal > maximum) return E_UNEXPECTED;
  if (!m_spEngineLogo) return E_FAIL;
  return (m_spEngineLogo.p->*setter)(newVal);
}

HRESULT CFlexLogoModule::get_BadgeLocX(LONG* pVal) {
  return badgeLocation(&IFlexEngineLogo::GetBadgeX, pVal);
}
HRESULT CFlexLogoModule::get_BadgeLocY(LONG* pVal) {
  return badgeLocation(&IFlexEngineLogo::GetBadgeY, pVal);
}
HRESULT CFlexLogoModule::put_BadgeLocX(LONG newVal) {
  return setBadgeLocation(&IFlexEngineLogo::SetBadgeX, newVal, m_lBadgeLocXMax);
}
HRESULT CFlexLogoModule::put_BadgeLocY(LONG newVal) {
  return setBadgeLocation(&IFlexEngineLogo::SetBadgeY, newVal, m_lBadgeLocYMax);
}

HRESULT CFlexLogoModule::get_DisplayBadge(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  if (!m_spEngineLogo) return E_FAIL;
  VARIANT_BOOL shown = VARIANT_FALSE;
  const HRESULT hr = m_spEngineLogo->GetBadgeShown(&shown);
  if (FAILED(hr)) return hr;
  *pVal = toVariantBool(shown != VARIANT_FALSE);
  return S_OK;
}

HRESULT CFlexLogoModule::put_DisplayBadge(VARIANT_BOOL newVal) {
  if (newVal != VARIANT_TRUE && newVal != VARIANT_FALSE) return E_INVALIDARG;
  if (!m_spEngineLogo) return E_FAIL;
  return m_spEngineLogo->ShowBadge(newVal);
}

HRESULT CFlexLogoModule::get_ImageName(BSTR* pVal) { return pVal ? S_OK : E_POINTER; }

HRESULT CFlexLogoModule::SetImage(BSTR bstrImageName, LONG, LONG) {
  if (!m_spEngineModule) return E_FAIL;
  VARIANT_BOOL hasUserData = VARIANT_FALSE;
  HRESULT hr = m_spEngineModule->GetHasUserData(&hasUserData);
  if (FAILED(hr)) return hr;
  if (SysStringLen(bstrImageName) == 0) return hasUserData ? m_spEngineModule->RemoveUserData() : S_OK;
  CComPtr<IStream> picture;
  hr = readFileIntoStream(bstrImageName, &picture);
  if (FAILED(hr)) return hr;
  hr = m_spEngineModule->SetUserData(picture);
  if (hr == FLEX_E_PICTURE_TOO_LARGE) return QRN_E_LOGO_IMAGE_TOO_LARGE;
  return FAILED(hr) ? QRN_E_BAD_LOGO_IMAGE : S_OK;
}

HRESULT CFlexLogoModule::get_BadgeLocYMax(LONG* pVal) { return answerOut(pVal, m_lBadgeLocYMax); }

HRESULT CFlexLogoModule::get_BadgeLocXMax(LONG* pVal) { return answerOut(pVal, m_lBadgeLocXMax); }

HRESULT CFlexLogoModule::setMaximum(LONG newVal, LONG& field) {
  if (newVal <= 0) return E_FAIL;
  field = newVal;
  return S_OK;
}

HRESULT CFlexLogoModule::put_BadgeLocYMax(LONG newVal) { return setMaximum(newVal, m_lBadgeLocYMax); }
HRESULT CFlexLogoModule::put_BadgeLocXMax(LONG newVal) { return setMaximum(newVal, m_lBadgeLocXMax); }

HRESULT CFlexLogoModule::GetImage(IStream** ppStream) {
  if (!ppStream) return E_POINTER;
  if (!m_spEngineModule) return E_FAIL;
  VARIANT_BOOL hasUserData = VARIANT_FALSE;
  if (FAILED(m_spEngineModule->GetHasUserData(&hasUserData))) return E_FAIL;
  if (!hasUserData) return S_FALSE;
  CComPtr<IStream> picture;
  if (FAILED(newMemoryStream(&picture)) || FAILED(m_spEngineModule->WriteUserData(picture))) return E_FAIL;
  *ppStream = picture.Detach();
  return S_OK;
}

HRESULT CFlexLogoModule::SetImageStream(IStream* pStream) {
  if (!pStream) return E_POINTER;
  if (!m_spEngineModule) return E_FAIL;
  if (FAILED(rewindStream(pStream))) return E_FAIL;
  return FAILED(m_spEngineModule->SetUserData(pStream)) ? E_FAIL : S_OK;
}
