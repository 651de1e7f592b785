#pragma once
// A registration script parsed into its keys (the language is described in
// Registrar.h), so that a malformed script is refused before anything is written.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Registry.h"

struct RegistrarData {
  DWORD type = REG_SZ;
  std::vector<BYTE> bytes;
};

struct RegistrarKey {
  enum class Flag { None, ForceRemove, NoRemove, Delete };
  Flag flag = Flag::None;
  std::u16string name;
  std::optional<RegistrarData> defaultValue;
  std::vector<std::pair<std::u16string, RegistrarData>> values;
  std::vector<RegistrarKey> subkeys;
};

struct RegistrarRoot {
  HKEY root = nullptr;
  std::vector<RegistrarKey> keys;
};

using RegistrarReplacements = std::vector<std::pair<std::string, std::string>>;

// The script's root blocks, or nothing when the script is malformed.
std::optional<std::vector<RegistrarRoot>> ParseRegistrarScript(std::string_view script,
                                                               const RegistrarReplacements& replacements);
