/*
 * Serialises build map records into one growing byte buffer. Each typed method assembles only a
 * body and passes it to record, which adds the head and the padding and notes the start offset;
 * raw alone bypasses this. The methods return the builder, so calls chain, and records land in the
 * file in call order. Nothing checks that order or the presence of a header, which leaves
 * malformed files possible.
 */
#include "testing/builders/MapFileBuilder.h"

#include <algorithm>

#include "platform/ByteCursor.h"

namespace fixture {

MapFileBuilder& MapFileBuilder::record(const GUID& guid, const std::vector<std::uint8_t>& body,
                                       std::optional<std::uint32_t> sizeField) {
  // Taken before the append, so it is the record's start. Bytes added by raw get no offset of
  // their own.
  offsets_.push_back(bytes_.size());
  ByteWriter w;
  // The size counts the GUID (16), the size field itself (4) and the body, but not the padding
  // after it.
  w.guid(guid).u32le(sizeField.value_or(static_cast<std::uint32_t>(20 + body.size()))).bytes(body);
  // The outer % 16 turns a gap of 16 into 0. A 28-byte record gets 4 zeros, a 32-byte one none.
  w.zeros((16 - w.size() % 16) % 16);
  bytes_.insert(bytes_.end(), w.data().begin(), w.data().end());
  return *this;
}

MapFileBuilder& MapFileBuilder::raw(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

MapFileBuilder& MapFileBuilder::header(std::uint32_t revision, const GUID& kind) {
  ByteWriter body;
  // 8 + 4 bytes of body and 20 of head make the 32 bytes, so no padding follows.
  body.zeros(8).u32le(revision);
  return record(kind, body.data());
}

MapFileBuilder& MapFileBuilder::shortHeader(const GUID& kind) {
  return record(kind, std::vector<std::uint8_t>(8));
}

MapFileBuilder& MapFileBuilder::identity(const std::string& biosId, std::array<std::uint8_t, 4> bcdDate,
                                         const std::string& text) {
  ByteWriter body;
  // Fixed fields: a longer id or text is cut at 32 or 12 bytes, a shorter one stays zero-filled.
  // The text therefore starts at body offset 32 + 4 + 3 = 39.
  std::vector<std::uint8_t> id(32), tail(12);
  std::copy_n(biosId.begin(), std::min<std::size_t>(biosId.size(), 32), id.begin());
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 12), tail.begin());
  body.bytes(id).bytes(bcdDate).zeros(3).bytes(tail);
  return record(kIdentityRecord, body.data());
}

MapFileBuilder& MapFileBuilder::formsExport(const std::vector<std::uint8_t>& hiiExport) {
  return record(kFormsExportRecord, hiiExport);
}

MapFileBuilder& MapFileBuilder::excludedQuestions(const std::vector<std::u16string>& codes,
                                                  std::optional<std::uint32_t> count) {
  ByteWriter body;
  body.zeros(8).u32le(count.value_or(static_cast<std::uint32_t>(codes.size())));
  // Each code takes four bytes whatever its length: a missing character is written as 0, and those
  // past the second are dropped.
  for (const auto& code : codes)
    body.u16le(code.size() > 0 ? code[0] : 0).u16le(code.size() > 1 ? code[1] : 0);
  return record(kExcludedRecord, body.data());
}

MapFileBuilder& MapFileBuilder::variableNames(const std::vector<VariableNameSpec>& names) {
  ByteWriter body;
  for (const auto& entry : names) body.guid(entry.guid).utf16z(entry.name).u8(0);
  return record(kVariableNamesRecord, body.data());
}

MapFileBuilder& MapFileBuilder::featurePairs(const std::vector<std::pair<GUID, GUID>>& pairs) {
  ByteWriter body;
  for (const auto& [feature, qualifier] : pairs) body.guid(feature).guid(qualifier);
  return record(kFeaturePairsRecord, body.data());
}

MapFileBuilder& MapFileBuilder::features(const std::vector<GUID>& guids) {
  ByteWriter body;
  for (const auto& guid : guids) body.guid(guid);
  return record(kFeaturesRecord, body.data());
}

}  // namespace fixture
