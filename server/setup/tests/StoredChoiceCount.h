#pragma once
// Stored setup records whose choice list declares another number of choices
// than it holds: what a hostile workspace file does to ask for millions of
// choice objects from a few bytes. For tests and seed programs alike.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "server/setup/ChoiceList.h"
#include "testing/RecordStreams.h"

namespace setup_test {

// `record` with the record of `list` (saved inside it, as the list now
// stands) declaring `count` choices; empty when that record is not found.
inline std::vector<std::uint8_t> withDeclaredChoiceCount(const std::vector<std::uint8_t>& record,
                                                         IChoiceList* list, ULONG count) {
  CComPtr<IChoiceList> empty;
  if (FAILED(CChoiceList::CreateInstance(&empty))) return {};
  // A list's record is its head (version, property block), the count and the choices.
  const std::size_t countAt = record_streams::savedRecordOf(empty).size() - sizeof(ULONG);
  const std::vector<std::uint8_t> listRecord = record_streams::savedRecordOf(list);
  const auto found = std::search(record.begin(), record.end(), listRecord.begin(), listRecord.end());
  if (listRecord.empty() || found == record.end()) return {};
  std::vector<std::uint8_t> changed = record;
  const std::size_t at = static_cast<std::size_t>(found - record.begin()) + countAt;
  for (std::size_t i = 0; i < sizeof(ULONG); ++i)
    changed[at + i] = static_cast<std::uint8_t>(count >> (8 * i));
  return changed;
}

}  // namespace setup_test
