#include "productkey/ProductKey.h"

#include <vector>

#include "platform/Registry.h"
#include "platform/RegistryTransaction.h"

namespace {
LONG setText(HKEY key, const char16_t* name, const std::u16string& text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}
}  // namespace

LONG WriteProductKey(const std::u16string& packageVersion, const std::u16string& dosLocation) {
  RegistryTransaction transaction;
  LONG status = transaction.Status();
  HKEY key = nullptr;
  if (status == ERROR_SUCCESS)
    status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status == ERROR_SUCCESS) status = setText(key, kPackageVersionValue, packageVersion);
  if (status == ERROR_SUCCESS) status = setText(key, kDosLocationValue, dosLocation);
  if (key) RegCloseKey(key);
  if (status == ERROR_SUCCESS) status = transaction.Commit();
  return status;
}

std::u16string ReadProductKeyText(const char16_t* valueName, unsigned bufferBytes) {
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
  if (length == units && units * 2 >= bufferBytes) return {};
  return std::u16string(buffer.data(), length);
}
