#include "platform/RegistryTree.h"

#include <algorithm>
#include <utility>

char16_t RegistryFold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c < 0x80) return c;
  // Latin-1 capitals, except the multiplication sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  // Latin Extended-A: capitals at even code points, small letters after them.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return static_cast<char16_t>(c | 1);
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
    return (c & 1) ? static_cast<char16_t>(c + 1) : c;
  // Greek and Cyrillic capitals.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  return c;
}

bool RegistryNamesEqual(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return RegistryFold(x) == RegistryFold(y);
         });
}

bool RegistryNameLess(std::u16string_view a, std::u16string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
    return RegistryFold(x) < RegistryFold(y);
  });
}

namespace {
auto lowerBound(const std::vector<std::unique_ptr<RegistryKeyNode>>& keys, std::u16string_view name) {
  return std::lower_bound(keys.begin(), keys.end(), name,
                          [](const std::unique_ptr<RegistryKeyNode>& key, std::u16string_view n) {
                            return RegistryNameLess(key->name, n);
                          });
}
}  // namespace

RegistryKeyNode* RegistryKeyNode::FindSubkey(std::u16string_view subkeyName) const {
  const auto it = lowerBound(subkeys, subkeyName);
  return it != subkeys.end() && RegistryNamesEqual((*it)->name, subkeyName) ? it->get() : nullptr;
}

RegistryKeyNode& RegistryKeyNode::CreateSubkey(std::u16string_view subkeyName, bool* created) {
  auto it = lowerBound(subkeys, subkeyName);
  const bool exists = it != subkeys.end() && RegistryNamesEqual((*it)->name, subkeyName);
  if (created) *created = !exists;
  if (exists) return **it;
  it = subkeys.insert(it, std::make_unique<RegistryKeyNode>(std::u16string(subkeyName)));
  return **it;
}

bool RegistryKeyNode::RemoveSubkey(std::u16string_view subkeyName) {
  const auto it = lowerBound(subkeys, subkeyName);
  if (it == subkeys.end() || !RegistryNamesEqual((*it)->name, subkeyName)) return false;
  subkeys.erase(it);
  return true;
}

RegistryValue* RegistryKeyNode::FindValue(std::u16string_view valueName) {
  return const_cast<RegistryValue*>(std::as_const(*this).FindValue(valueName));
}

const RegistryValue* RegistryKeyNode::FindValue(std::u16string_view valueName) const {
  const auto it = std::find_if(values.begin(), values.end(),
                               [&](const RegistryValue& v) { return RegistryNamesEqual(v.name, valueName); });
  return it == values.end() ? nullptr : &*it;
}

bool RegistryKeyNode::SetValue(std::u16string_view valueName, DWORD type, std::vector<BYTE> data) {
  if (RegistryValue* existing = FindValue(valueName)) {
    if (existing->type == type && existing->data == data) return false;
    existing->type = type;
    existing->data = std::move(data);
    return true;
  }
  values.push_back(RegistryValue{std::u16string(valueName), type, std::move(data)});
  return true;
}

bool RegistryKeyNode::RemoveValue(std::u16string_view valueName) {
  const auto it = std::find_if(values.begin(), values.end(),
                               [&](const RegistryValue& v) { return RegistryNamesEqual(v.name, valueName); });
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

void RegistryOverlay(RegistryKeyNode& base, const RegistryKeyNode& top) {
  for (const RegistryValue& value : top.values) base.SetValue(value.name, value.type, value.data);
  for (const auto& sub : top.subkeys) RegistryOverlay(base.CreateSubkey(sub->name), *sub);
}
