/*
 * Converts text both ways between Qt and COM, passing explicit lengths so that embedded nulls are
 * not taken as the end.
 */
#include "gui/common/ComHelpers.h"

#include "platform/Locale.h"

namespace qrn::gui {

QString toQString(BSTR text) {
  if (!text) return {};
  return QString::fromUtf16(text, static_cast<qsizetype>(SysStringLen(text)));
}

QString toQString(const CComBSTR& text) { return toQString(text.m_str); }

CComBSTR toBstr(const QString& text) {
  return CComBSTR(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                      static_cast<std::size_t>(text.size())));
}

QString variantText(const VARIANT& value) {
  if (value.vt == VT_BSTR) return toQString(value.bstrVal);
  VARIANT converted;
  VariantInit(&converted);
  QString text;
  // The invariant locale keeps the text the same whatever the user's regional settings.
  if (SUCCEEDED(VariantChangeTypeEx(&converted, &value, LOCALE_INVARIANT, VARIANT_ALPHABOOL, VT_BSTR)))
    text = toQString(converted.bstrVal);
  // The text was copied out above, so the converted BSTR can be freed here.
  VariantClear(&converted);
  return text;
}

}  // namespace qrn::gui
