#pragma once
// The registry's keys and values in memory. The tree's root is nameless and
// holds the root keys ("HKEY_CLASSES_ROOT", ...) as its sub-keys.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

// Keys nest at most this many levels below their root key, as in the
// registry; the bound also keeps every walk of a key's sub-keys off the
// stack's end, and a registry file or script that goes deeper is malformed.
inline constexpr int kRegistryMaxKeyDepth = 512;

struct RegistryValue {
  std::u16string name;  // empty: the key's default value
  DWORD type = 0;
  std::vector<BYTE> data;
};

class RegistryKeyNode {
 public:
  explicit RegistryKeyNode(std::u16string keyName = {}) : name(std::move(keyName)) {}

  std::u16string name;
  std::vector<RegistryValue> values;                      // in the order they were first set
  std::vector<std::unique_ptr<RegistryKeyNode>> subkeys;  // in name order, without regard to case

  RegistryKeyNode* FindSubkey(std::u16string_view subkeyName) const;
  // The sub-key of that name, created (with this spelling) when missing.
  RegistryKeyNode& CreateSubkey(std::u16string_view subkeyName, bool* created = nullptr);
  bool RemoveSubkey(std::u16string_view subkeyName);

  RegistryValue* FindValue(std::u16string_view valueName);
  const RegistryValue* FindValue(std::u16string_view valueName) const;
  // Answers whether anything changed.
  bool SetValue(std::u16string_view valueName, DWORD type, std::vector<BYTE> data);
  bool RemoveValue(std::u16string_view valueName);
};

// Lays `top` over `base`: its keys join base's, its values replace base's of
// the same name (the copy keeps base's spelling of a key name).
void RegistryOverlay(RegistryKeyNode& base, const RegistryKeyNode& top);

// Registry names compare without regard to case (ASCII, Latin-1 and the
// other simple one-to-one letter pairs of the Basic Multilingual Plane that
// RegistryFold handles).
char16_t RegistryFold(char16_t c);
bool RegistryNamesEqual(std::u16string_view a, std::u16string_view b);
bool RegistryNameLess(std::u16string_view a, std::u16string_view b);
