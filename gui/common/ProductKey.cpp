/*
 * Both values come through readText, which copies the UTF-16 text that ReadProductKeyText returns
 * by its explicit length, so the conversion does not search for a terminator.
 */
#include "gui/common/ProductKey.h"

#include "productkey/ProductKey.h"

namespace qrn::gui {

QString ProductKey::packageVersion() { return readText(kPackageVersionValue, kPackageVersionBytes); }

QString ProductKey::dosLocation() { return readText(kDosLocationValue, kDosLocationBytes); }

QString ProductKey::readText(const char16_t* valueName, unsigned bufferBytes) {
  const std::u16string text = ReadProductKeyText(valueName, bufferBytes);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qrn::gui
