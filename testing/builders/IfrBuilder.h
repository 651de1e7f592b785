#pragma once
// Writes an IFR pack one opcode at a time, each at its real length, so that
// fixtures read like the forms they describe.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ByteCursor.h"

namespace fixture {

class IfrBuilder {
 public:
  IfrBuilder& formSet(const GUID& guid, std::uint16_t title = 0, std::uint16_t help = 0);
  IfrBuilder& form(std::uint16_t formId, std::uint16_t title);
  IfrBuilder& endForm();
  IfrBuilder& endFormSet();
  IfrBuilder& subtitle(std::uint16_t text);
  IfrBuilder& text(std::uint16_t help, std::uint16_t text, std::uint16_t textTwo = 0);
  IfrBuilder& reference(std::uint16_t formId, std::uint16_t prompt = 0, std::uint16_t help = 0);
  IfrBuilder& oneOf(std::uint16_t questionId, std::uint8_t width, std::uint16_t prompt,
                    std::uint16_t help = 0);
  IfrBuilder& option(std::uint16_t text, std::uint16_t value, std::uint8_t flags = 0);
  IfrBuilder& endOneOf();
  IfrBuilder& checkbox(std::uint16_t questionId, std::uint8_t width, std::uint16_t prompt, std::uint16_t help,
                       std::uint8_t flags);
  IfrBuilder& numeric(std::uint16_t questionId, std::uint8_t width, std::uint16_t prompt, std::uint16_t help,
                      std::uint8_t flags, std::uint16_t minimum, std::uint16_t maximum, std::uint16_t step,
                      std::uint16_t defaultValue);
  IfrBuilder& orderedList(std::uint16_t questionId, std::uint8_t maxEntries, std::uint16_t prompt,
                          std::uint16_t help = 0);
  IfrBuilder& suppressIf();
  IfrBuilder& grayOutIf();
  IfrBuilder& valueTest(std::uint16_t questionId, std::uint8_t width, std::uint16_t value);
  IfrBuilder& idTest(std::uint16_t firstId, std::uint16_t secondId, std::uint8_t width = 1);
  IfrBuilder& andOp();
  IfrBuilder& orOp();
  IfrBuilder& notOp();
  IfrBuilder& endIf();
  // Any opcode with the given length field and body (to break lengths on purpose).
  IfrBuilder& raw(std::uint8_t opcode, std::uint8_t length, const std::vector<std::uint8_t>& body = {});

  // The pack: 6-byte head {length, type} and the opcodes.
  std::vector<std::uint8_t> pack(std::uint16_t type = 3, std::optional<std::uint32_t> length = {}) const;
  const std::vector<std::uint8_t>& opcodes() const { return ops_.data(); }

 private:
  ByteWriter& op(std::uint8_t opcode, std::uint8_t length);

  ByteWriter ops_;
};

}  // namespace fixture
