#include "gui/common/ProductKey.h"

#include <vector>

#include "platform/Registry.h"

namespace qrn::gui {

QString ProductKey::packageVersion() { return readText(u"PackageVersion", 50); }

QString ProductKey::dosLocation() { return readText(u"DOS Location", 260); }

QString ProductKey::readText(const char16_t* valueName, unsigned bufferBytes) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return {};
  std::vector<char16_t> buffer((bufferBytes + 1) / 2 + 1, u'\0');
  DWORD type = REG_NONE;
  DWORD size = bufferBytes;
  const LSTATUS status =
      RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  const std::size_t units = size / 2;
  std::size_t length = 0;
  while (length < units && buffer[length] != u'\0') ++length;
  // A value that filled the buffer without its terminator was cut: not shown.
  if (length == units && units * 2 >= bufferBytes) return {};
  return QString::fromUtf16(buffer.data(), static_cast<qsizetype>(length));
}

}  // namespace qrn::gui
