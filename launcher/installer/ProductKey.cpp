/*
 * Writes the two product values inside one registry transaction. Each step runs only while the
 * status is still ERROR_SUCCESS, so the first error skips the later writes and the commit and is
 * what the caller gets.
 */
#include "launcher/installer/ProductKey.h"

#include "platform/Registry.h"
#include "platform/RegistryTransaction.h"

namespace {
// The size is in bytes and counts the terminating zero: "1.2" is 4 units, 8 bytes.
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
    status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status == ERROR_SUCCESS) status = setText(key, kPackageVersionValue, packageVersion);
  if (status == ERROR_SUCCESS) status = setText(key, kDosLocationValue, dosLocation);
  // Closed whether or not the writes succeeded, and before the commit.
  if (key) RegCloseKey(key);
  if (status == ERROR_SUCCESS) status = transaction.Commit();
  return status;
}
