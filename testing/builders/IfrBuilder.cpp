#include "testing/builders/IfrBuilder.h"

namespace fixture {

ByteWriter& IfrBuilder::op(std::uint8_t opcode, std::uint8_t length) { return ops_.u8(opcode).u8(length); }

IfrBuilder& IfrBuilder::formSet(const GUID& guid, std::uint16_t title, std::uint16_t help) {
  // guid, title, help, callback handle (8), class, subclass, NV data size
  op(14, 36).guid(guid).u16le(title).u16le(help).zeros(8).u16le(0).u16le(0).u16le(0);
  return *this;
}
IfrBuilder& IfrBuilder::form(std::uint16_t formId, std::uint16_t title) {
  op(1, 6).u16le(formId).u16le(title);
  return *this;
}
IfrBuilder& IfrBuilder::endForm() {
  op(11, 2);
  return *this;
}
IfrBuilder& IfrBuilder::endFormSet() {
  op(13, 2);
  return *this;
}
IfrBuilder& IfrBuilder::subtitle(std::uint16_t text) {
  op(2, 4).u16le(text);
  return *this;
}
IfrBuilder& IfrBuilder::text(std::uint16_t help, std::uint16_t text, std::uint16_t textTwo) {
  op(3, 11).u16le(help).u16le(text).u16le(textTwo).u8(0).u16le(0);
  return *this;
}
IfrBuilder& IfrBuilder::reference(std::uint16_t formId, std::uint16_t prompt, std::uint16_t help) {
  op(15, 11).u16le(formId).u16le(prompt).u16le(help).u8(0).u16le(0);
  return *this;
}
IfrBuilder& IfrBuilder::oneOf(std::uint16_t questionId, std::uint8_t width, std::uint16_t prompt,
                              std::uint16_t help) {
  op(5, 9).u16le(questionId).u8(width).u16le(prompt).u16le(help);
  return *this;
}
IfrBuilder& IfrBuilder::option(std::uint16_t text, std::uint16_t value, std::uint8_t flags) {
  op(9, 9).u16le(text).u16le(value).u8(flags).u16le(0);
  return *this;
}
IfrBuilder& IfrBuilder::endOneOf() {
  op(16, 2);
  return *this;
}
IfrBuilder& IfrBuilder::checkbox(std::uint16_t questionId, std::uint8_t width, std::uint16_t prompt,
                                 std::uint16_t help, std::uint8_t flags) {
  op(6, 12).u16le(questionId).u8(width).u16le(prompt).u16le(help).u8(flags).u16le(0);
  return *this;
}
IfrBuilder& IfrBuilder::numeric(std::uint16_t questionId, std::uint8_t width, std::uint16_t prompt,
                                std::uint16_t help, std::uint8_t flags, std::uint16_t minimum,
                                std::uint16_t maximum, std::uint16_t step, std::uint16_t defaultValue) {
  op(7, 20)
      .u16le(questionId)
      .u8(width)
      .u16le(prompt)
      .u16le(help)
      .u8(flags)
      .u16le(0)
      .u16le(minimum)
      .u16le(maximum)
      .u16le(step)
      .u16le(defaultValue);
  return *this;
}
IfrBuilder& IfrBuilder::orderedList(std::uint16_t questionId, std::uint8_t maxEntries, std::uint16_t prompt,
                                    std::uint16_t help) {
  op(35, 9).u16le(questionId).u8(maxEntries).u16le(prompt).u16le(help);
  return *this;
}
IfrBuilder& IfrBuilder::suppressIf() {
  op(10, 3).u8(0);
  return *this;
}
IfrBuilder& IfrBuilder::grayOutIf() {
  op(25, 3).u8(0);
  return *this;
}
IfrBuilder& IfrBuilder::valueTest(std::uint16_t questionId, std::uint8_t width, std::uint16_t value) {
  op(18, 7).u16le(questionId).u8(width).u16le(value);
  return *this;
}
IfrBuilder& IfrBuilder::idTest(std::uint16_t firstId, std::uint16_t secondId, std::uint8_t width) {
  op(19, 7).u16le(firstId).u8(width).u16le(secondId);
  return *this;
}
IfrBuilder& IfrBuilder::andOp() {
  op(21, 2);
  return *this;
}
IfrBuilder& IfrBuilder::orOp() {
  op(22, 2);
  return *this;
}
IfrBuilder& IfrBuilder::notOp() {
  op(23, 2);
  return *this;
}
IfrBuilder& IfrBuilder::endIf() {
  op(24, 2);
  return *this;
}
IfrBuilder& IfrBuilder::raw(std::uint8_t opcode, std::uint8_t length, const std::vector<std::uint8_t>& body) {
  op(opcode, length).bytes(body);
  return *this;
}

std::vector<std::uint8_t> IfrBuilder::pack(std::uint16_t type, std::optional<std::uint32_t> length) const {
  ByteWriter w;
  w.u32le(length.value_or(static_cast<std::uint32_t>(6 + ops_.size()))).u16le(type).bytes(ops_.data());
  return w.data();
}

}  // namespace fixture
