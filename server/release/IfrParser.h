#pragma once
// Parses one IFR pack (6-byte head, then opcodes) into forms, questions and
// their suppress and grey-out conditions.

#include <cstdint>
#include <span>

#include "platform/HResult.h"
#include "server/release/IfrRecords.h"

class CIfrParser {
 public:
  // formSetNumber is the forms database's one counter of form-set opcodes; it
  // keeps counting across packs. E_INVALIDARG for a pack of another type,
  // E_UNEXPECTED for a malformed opcode or a question, option or reference
  // with nothing to belong to.
  static HRESULT Parse(std::span<const std::uint8_t> pack, WORD& formSetNumber, ifr::Forms& out);
};
