#include "platform/Registry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/RegistryStore.h"

namespace {
struct OpenKey {
  std::vector<std::u16string> path;  // from the root key down
  REGSAM access = 0;
};

struct PredefinedKey {
  HKEY handle;
  const char16_t* name;
};

const PredefinedKey kPredefinedKeys[] = {
    {HKEY_CLASSES_ROOT, u"HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, u"HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, u"HKEY_USERS"},
};

// Handles of opened keys. A handle names a path, not a node: the tree is
// read afresh by every call, and a key deleted meanwhile answers ERROR_KEY_DELETED.
class HandleTable {
 public:
  static HandleTable& instance() {
    static HandleTable table;
    return table;
  }

  HKEY Add(OpenKey key) {
    std::lock_guard guard(mutex_);
    next_ += 4;
    keys_.emplace(next_, std::move(key));
    return reinterpret_cast<HKEY>(next_);
  }

  bool Find(HKEY handle, OpenKey& out) {
    for (const auto& predefined : kPredefinedKeys) {
      if (predefined.handle == handle) {
        out = OpenKey{{predefined.name}, KEY_ALL_ACCESS};
        return true;
      }
    }
    std::lock_guard guard(mutex_);
    const auto it = keys_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == keys_.end()) return false;
    out = it->second;
    return true;
  }

  bool Remove(HKEY handle) {
    std::lock_guard guard(mutex_);
    return keys_.erase(reinterpret_cast<std::uintptr_t>(handle)) != 0;
  }

 private:
  std::mutex mutex_;
  std::map<std::uintptr_t, OpenKey> keys_;
  std::uintptr_t next_ = 0x1000;
};

bool isPredefined(HKEY handle) {
  return std::any_of(std::begin(kPredefinedKeys), std::end(kPredefinedKeys),
                     [&](const PredefinedKey& k) { return k.handle == handle; });
}

std::u16string_view textOf(LPCWSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// "a\b\c" into its levels; empty levels (doubled or trailing separators) are skipped.
std::vector<std::u16string> levelsOf(LPCWSTR subKey) {
  std::vector<std::u16string> levels;
  std::u16string_view rest = textOf(subKey);
  while (!rest.empty()) {
    const std::size_t end = rest.find(u'\\');
    const std::u16string_view level = rest.substr(0, end);
    if (!level.empty()) levels.emplace_back(level);
    rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
  }
  return levels;
}

const RegistryKeyNode* find(const RegistryKeyNode& root, const std::vector<std::u16string>& path) {
  const RegistryKeyNode* node = &root;
  for (const auto& level : path) {
    node = node->FindSubkey(level);
    if (!node) return nullptr;
  }
  return node;
}

RegistryKeyNode* find(RegistryKeyNode& root, const std::vector<std::u16string>& path) {
  return const_cast<RegistryKeyNode*>(find(std::as_const(root), path));
}

LONG resolve(HKEY hKey, REGSAM needed, OpenKey& key) {
  if (!HandleTable::instance().Find(hKey, key)) return ERROR_INVALID_HANDLE;
  if ((key.access & needed) != needed) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// Runs `read` on the node of an open key; a root key that was never written reads as empty.
template <class Read>
LONG readKey(HKEY hKey, REGSAM needed, Read&& read) {
  OpenKey key;
  if (const LONG status = resolve(hKey, needed, key)) return status;
  return RegistryStore::instance().Read([&](const RegistryKeyNode& root) -> LONG {
    static const RegistryKeyNode kEmpty;
    const RegistryKeyNode* node = find(root, key.path);
    if (!node) {
      if (key.path.size() > 1) return ERROR_KEY_DELETED;
      node = &kEmpty;
    }
    return read(*node);
  });
}

// Runs `change` on the open key's node in the file that takes changes. A key
// that only the other file holds is created there first when `createMissing`
// (a change to it lands beside it), and answers ERROR_FILE_NOT_FOUND
// otherwise (that file holds nothing of it to remove). `viewNode` is the key
// as lookups saw it before the change.
template <class Change>
LONG modifyKey(HKEY hKey, REGSAM needed, bool createMissing, Change&& change) {
  OpenKey key;
  if (const LONG status = resolve(hKey, needed, key)) return status;
  return RegistryStore::instance().Modify(
      [&](RegistryKeyNode& root, const RegistryKeyNode& view, bool& changed) -> LONG {
        const RegistryKeyNode* viewNode = find(view, key.path);
        if (!viewNode && key.path.size() > 1) return ERROR_KEY_DELETED;
        RegistryKeyNode* node = find(root, key.path);
        if (!node) {
          if (!createMissing && key.path.size() > 1) return ERROR_FILE_NOT_FOUND;
          node = &root;
          for (const auto& level : key.path) {
            bool created = false;
            node = &node->CreateSubkey(level, &created);
            changed = changed || (created && key.path.size() > 1);
          }
        }
        return change(*node, viewNode, changed);
      });
}

LONG openHandle(const OpenKey& parent, const std::vector<std::u16string>& levels, REGSAM access,
                PHKEY phkResult) {
  OpenKey opened{parent.path, access};
  opened.path.insert(opened.path.end(), levels.begin(), levels.end());
  *phkResult = HandleTable::instance().Add(std::move(opened));
  return ERROR_SUCCESS;
}

// Copies a name with its terminator into a buffer of *size characters;
// *size becomes the length without the terminator.
LONG copyName(std::u16string_view name, LPWSTR buffer, DWORD* size) {
  if (*size <= name.size()) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Copies value data as RegQueryValueEx does: the size alone without a buffer,
// ERROR_MORE_DATA and the size needed when the buffer is too small.
LONG copyData(const RegistryValue& value, DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
  if (lpType) *lpType = value.type;
  if (!lpcbData) return ERROR_SUCCESS;
  const auto needed = static_cast<DWORD>(value.data.size());
  const bool fits = *lpcbData >= needed;
  const bool wanted = lpData != nullptr;
  *lpcbData = needed;
  if (!wanted) return ERROR_SUCCESS;
  if (!fits) return ERROR_MORE_DATA;
  if (needed) std::memcpy(lpData, value.data.data(), needed);
  return ERROR_SUCCESS;
}
}  // namespace

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  OpenKey parent;
  if (!HandleTable::instance().Find(hKey, parent)) return ERROR_INVALID_HANDLE;
  const auto levels = levelsOf(lpSubKey);
  const LONG status = readKey(hKey, 0, [&](const RegistryKeyNode& node) -> LONG {
    return find(node, levels) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  if (status != ERROR_SUCCESS) return status;
  return openHandle(parent, levels, samDesired, phkResult);
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR /*lpClass*/,
                        DWORD /*dwOptions*/, REGSAM samDesired,
                        const SECURITY_ATTRIBUTES* /*lpSecurityAttributes*/, PHKEY phkResult,
                        DWORD* lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  OpenKey parent;
  if (!HandleTable::instance().Find(hKey, parent)) return ERROR_INVALID_HANDLE;
  const auto levels = levelsOf(lpSubKey);
  if (std::any_of(levels.begin(), levels.end(),
                  [](const std::u16string& l) { return l.size() > kMaxRegistryKeyName; }))
    return ERROR_INVALID_PARAMETER;
  // A key deeper than the file form holds would make the file unreadable.
  if (parent.path.size() - 1 + levels.size() > static_cast<std::size_t>(kRegistryMaxKeyDepth))
    return ERROR_INVALID_PARAMETER;
  bool createdLast = false;
  const LONG status =
      modifyKey(hKey, levels.empty() ? 0 : KEY_CREATE_SUB_KEY, true,
                [&](RegistryKeyNode& node, const RegistryKeyNode* viewNode, bool& changed) -> LONG {
                  RegistryKeyNode* current = &node;
                  for (const auto& level : levels) {
                    current = &current->CreateSubkey(level, &createdLast);
                    changed = changed || createdLast;
                  }
                  // A key the other file already holds was there before, for the caller.
                  if (createdLast && viewNode && find(*viewNode, levels)) createdLast = false;
                  return ERROR_SUCCESS;
                });
  if (status != ERROR_SUCCESS) return status;
  if (lpdwDisposition) *lpdwDisposition = createdLast ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return openHandle(parent, levels, samDesired, phkResult);
}

LSTATUS RegCloseKey(HKEY hKey) {
  if (isPredefined(hKey)) return ERROR_SUCCESS;
  return HandleTable::instance().Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
  if (Reserved != 0 || (!lpData && cbData != 0)) return ERROR_INVALID_PARAMETER;
  if (textOf(lpValueName).size() > kMaxRegistryValueName) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> data(lpData, lpData + (lpData ? cbData : 0));
  return modifyKey(hKey, KEY_SET_VALUE, true,
                   [&](RegistryKeyNode& node, const RegistryKeyNode*, bool& changed) -> LONG {
                     changed = node.SetValue(textOf(lpValueName), dwType, std::move(data)) || changed;
                     return ERROR_SUCCESS;
                   });
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                         DWORD* lpcbData) {
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  return readKey(hKey, KEY_QUERY_VALUE, [&](const RegistryKeyNode& node) -> LONG {
    const RegistryValue* value = node.FindValue(textOf(lpValueName));
    return value ? copyData(*value, lpType, lpData, lpcbData) : ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return modifyKey(hKey, KEY_SET_VALUE, false,
                   [&](RegistryKeyNode& node, const RegistryKeyNode*, bool& changed) -> LONG {
                     changed = node.RemoveValue(textOf(lpValueName));
                     return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
                   });
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD* lpReserved,
                      LPWSTR lpClass, DWORD* lpcchClass, FILETIME* lpftLastWriteTime) {
  if (!lpName || !lpcchName || lpReserved) return ERROR_INVALID_PARAMETER;
  return readKey(hKey, KEY_ENUMERATE_SUB_KEYS, [&](const RegistryKeyNode& node) -> LONG {
    if (dwIndex >= node.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    if (const LONG status = copyName(node.subkeys[dwIndex]->name, lpName, lpcchName)) return status;
    if (lpcchClass) {
      if (lpClass && *lpcchClass > 0) lpClass[0] = 0;
      *lpcchClass = 0;
    }
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, DWORD* lpcchValueName, DWORD* lpReserved,
                      DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
  if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  return readKey(hKey, KEY_QUERY_VALUE, [&](const RegistryKeyNode& node) -> LONG {
    if (dwIndex >= node.values.size()) return ERROR_NO_MORE_ITEMS;
    const RegistryValue& value = node.values[dwIndex];
    if (const LONG status = copyName(value.name, lpValueName, lpcchValueName)) return status;
    return copyData(value, lpType, lpData, lpcbData);
  });
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, DWORD* lpcchClass, DWORD* lpReserved, DWORD* lpcSubKeys,
                         DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen, DWORD* lpcValues,
                         DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen, DWORD* lpcbSecurityDescriptor,
                         FILETIME* lpftLastWriteTime) {
  if (lpReserved) return ERROR_INVALID_PARAMETER;
  return readKey(hKey, KEY_QUERY_VALUE, [&](const RegistryKeyNode& node) -> LONG {
    std::size_t maxSubKey = 0, maxValueName = 0, maxValue = 0;
    for (const auto& sub : node.subkeys) maxSubKey = std::max(maxSubKey, sub->name.size());
    for (const auto& value : node.values) {
      maxValueName = std::max(maxValueName, value.name.size());
      maxValue = std::max(maxValue, value.data.size());
    }
    if (lpcchClass) {
      if (lpClass && *lpcchClass > 0) lpClass[0] = 0;
      *lpcchClass = 0;
    }
    if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(node.subkeys.size());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = static_cast<DWORD>(maxSubKey);
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = static_cast<DWORD>(node.values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = static_cast<DWORD>(maxValueName);
    if (lpcbMaxValueLen) *lpcbMaxValueLen = static_cast<DWORD>(maxValue);
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
  });
}

namespace {
// Removes the key at `levels` below `node`; `whole` removes it with its
// sub-keys, otherwise a key with sub-keys is refused.
LONG removeKey(RegistryKeyNode& node, const std::vector<std::u16string>& levels, bool whole, bool& changed) {
  std::vector<std::u16string> parentLevels(levels.begin(), levels.end() - 1);
  RegistryKeyNode* parent = find(node, parentLevels);
  RegistryKeyNode* target = parent ? parent->FindSubkey(levels.back()) : nullptr;
  if (!target) return ERROR_FILE_NOT_FOUND;
  if (!whole && !target->subkeys.empty()) return ERROR_ACCESS_DENIED;
  parent->RemoveSubkey(levels.back());
  changed = true;
  return ERROR_SUCCESS;
}
}  // namespace

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  const auto levels = levelsOf(lpSubKey);
  if (levels.empty()) return ERROR_ACCESS_DENIED;  // a key does not delete itself through its own handle
  return modifyKey(hKey, 0, false, [&](RegistryKeyNode& node, const RegistryKeyNode*, bool& changed) -> LONG {
    return removeKey(node, levels, false, changed);
  });
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  const auto levels = levelsOf(lpSubKey);
  return modifyKey(hKey, 0, false, [&](RegistryKeyNode& node, const RegistryKeyNode*, bool& changed) -> LONG {
    if (!levels.empty()) return removeKey(node, levels, true, changed);
    changed = !node.values.empty() || !node.subkeys.empty();
    node.values.clear();
    node.subkeys.clear();
    return ERROR_SUCCESS;
  });
}

void RegistrySetChangedFile(RegistryFileChoice file) { RegistryStore::instance().SetChangedFile(file); }
