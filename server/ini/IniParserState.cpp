#include "server/ini/IniParserState.h"

namespace {
template <typename T>
void deleteItems(CLinkedList<T>& list) {
  T* item = nullptr;
  for (bool more = list.First(&item); more; more = list.Next(&item)) delete item;
  list.RemoveAll();
}
}  // namespace

IniParserState& IniParserState::Instance() {
  static IniParserState state;
  return state;
}

void IniParserState::Clear() {
  deleteItems(lines);
  deleteItems(sections);
  filePath.clear();
}

void IniParserState::Reset() {
  Clear();
  outOfMemory = false;
}
