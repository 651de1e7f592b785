#include "platform/Registrar.h"

#include <algorithm>

#include "platform/HResult.h"
#include "platform/RegistrarScript.h"
#include "platform/RegistryTransaction.h"

namespace {
// Closes a key handle when it goes out of scope.
class KeyHolder {
 public:
  KeyHolder() = default;
  ~KeyHolder() {
    if (key_) RegCloseKey(key_);
  }
  KeyHolder(const KeyHolder&) = delete;
  KeyHolder& operator=(const KeyHolder&) = delete;
  HKEY* Out() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

LONG setData(HKEY key, const std::u16string& name, const RegistrarData& data) {
  return RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, data.type, data.bytes.data(),
                        static_cast<DWORD>(data.bytes.size()));
}

LONG ignoreMissing(LONG status) { return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status; }

LONG registerKey(HKEY parent, const RegistrarKey& key) {
  using Flag = RegistrarKey::Flag;
  if (key.flag == Flag::Delete) return ignoreMissing(RegDeleteTreeW(parent, key.name.c_str()));
  if (key.flag == Flag::ForceRemove) {
    if (const LONG status = ignoreMissing(RegDeleteTreeW(parent, key.name.c_str()))) return status;
  }
  KeyHolder opened;
  LONG status = RegCreateKeyExW(parent, key.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, opened.Out(), nullptr);
  if (status == ERROR_SUCCESS && key.defaultValue) status = setData(opened.Get(), u"", *key.defaultValue);
  for (const auto& [name, data] : key.values) {
    if (status == ERROR_SUCCESS) status = setData(opened.Get(), name, data);
  }
  for (const auto& sub : key.subkeys) {
    if (status == ERROR_SUCCESS) status = registerKey(opened.Get(), sub);
  }
  return status;
}

bool hasSubkeys(HKEY key) {
  DWORD count = 0;
  return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr) == ERROR_SUCCESS &&
         count > 0;
}

LONG unregisterKey(HKEY parent, const RegistrarKey& key) {
  using Flag = RegistrarKey::Flag;
  if (key.flag == Flag::Delete) return ERROR_SUCCESS;
  if (key.flag == Flag::ForceRemove) return ignoreMissing(RegDeleteTreeW(parent, key.name.c_str()));
  KeyHolder opened;
  LONG status = RegOpenKeyExW(parent, key.name.c_str(), 0, KEY_ALL_ACCESS, opened.Out());
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  for (const auto& sub : key.subkeys) {
    if (status == ERROR_SUCCESS) status = unregisterKey(opened.Get(), sub);
  }
  if (status != ERROR_SUCCESS) return status;
  if (key.flag == Flag::None && !hasSubkeys(opened.Get()))
    return ignoreMissing(RegDeleteKeyW(parent, key.name.c_str()));
  // The key stays: take back only the values the script set.
  for (const auto& value : key.values) {
    if (status == ERROR_SUCCESS) status = ignoreMissing(RegDeleteValueW(opened.Get(), value.first.c_str()));
  }
  return status;
}
}  // namespace

void CRegistrar::AddReplacement(std::string_view name, std::string_view value) {
  replacements_.emplace_back(std::string(name), std::string(value));
}

HRESULT CRegistrar::StringRegister(std::string_view script) const { return Apply(script, true); }

HRESULT CRegistrar::StringUnregister(std::string_view script) const { return Apply(script, false); }

HRESULT CRegistrar::Apply(std::string_view script, bool doRegister) const {
  const auto roots = ParseRegistrarScript(script, replacements_);
  if (!roots) return E_INVALIDARG;
  RegistryTransaction transaction;
  LONG status = transaction.Status();
  for (const auto& root : *roots) {
    for (const auto& key : root.keys) {
      if (status == ERROR_SUCCESS)
        status = doRegister ? registerKey(root.root, key) : unregisterKey(root.root, key);
    }
  }
  if (status == ERROR_SUCCESS) status = transaction.Commit();
  return HRESULT_FROM_WIN32(status);
}
