#pragma once
// Parses one data table of the forms export. Every pack, string and name is
// bounded by its pack and the table; anything that does not fit fails.

#include <cstdint>
#include <span>

#include "platform/HResult.h"
#include "server/release/HiiFormSet.h"

class CHiiDataTableParser {
 public:
  static constexpr std::size_t kHeadSize = 46;

  // rest runs from the table's start to the end of the export; the table's
  // declared size comes back in tableSize. formSetNumber is the forms
  // database's running count of form-set opcodes.
  static HRESULT Parse(std::span<const std::uint8_t> rest, WORD& formSetNumber, CHiiFormSet& out,
                       DWORD& tableSize);
};
