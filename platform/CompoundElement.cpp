/*
 * Builds, searches, copies and detaches the nodes of an in-memory tree. Lookup and ordering share
 * one case folding, so neither of two names is less than the other exactly when they are the same
 * name. Removal only flags nodes, which live on while someone holds a pointer to them.
 */
#include "platform/CompoundElement.h"

#include <algorithm>

namespace {
// Upper case for the letters of Latin-1, enough for the names compound files hold.
char16_t folded(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  // Maps é (0xE9) to É (0xC9). 0xF7 is the division sign, not a letter, and ÿ (0xFF) stays as it
  // is because its capital lies outside Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  return c;
}

void markRemoved(CompoundElement& element) {
  element.removed = true;
  for (const auto& child : element.children) markRemoved(*child);
}
}  // namespace

std::shared_ptr<CompoundElement> CompoundElement::makeStorage(std::u16string name) {
  auto element = std::make_shared<CompoundElement>();
  element->name = std::move(name);
  element->isStorage = true;
  return element;
}

std::shared_ptr<CompoundElement> CompoundElement::makeStream(std::u16string name) {
  auto element = std::make_shared<CompoundElement>();
  element->name = std::move(name);
  return element;
}

bool CompoundElement::sameName(std::u16string_view a, std::u16string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return folded(x) == folded(y); });
}

bool CompoundElement::nameLess(std::u16string_view a, std::u16string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return folded(x) < folded(y); });
}

std::shared_ptr<CompoundElement> CompoundElement::find(std::u16string_view childName) const {
  for (const auto& child : children)
    if (sameName(child->name, childName)) return child;
  return nullptr;
}

void CompoundElement::remove(const std::shared_ptr<CompoundElement>& child) {
  // Matches by pointer, not by name. Pass a pointer held outside children, such as the one find
  // returns, because erasing shifts the vector's entries before child is read again.
  std::erase(children, child);
  markRemoved(*child);
}

std::shared_ptr<CompoundElement> CompoundElement::deepCopy() const {
  // The open and removed flags keep their defaults, and children are copied recursively in order,
  // so later edits to either tree leave the other alone.
  auto copy = std::make_shared<CompoundElement>();
  copy->name = name;
  copy->isStorage = isStorage;
  copy->data = data;
  copy->clsid = clsid;
  copy->stateBits = stateBits;
  copy->children.reserve(children.size());
  for (const auto& child : children) copy->children.push_back(child->deepCopy());
  return copy;
}
