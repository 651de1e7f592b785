#include "testing/builders/FormsExportBuilder.h"

#include "platform/ByteCursor.h"

namespace fixture {

FormsExportBuilder& FormsExportBuilder::table(DataTableSpec spec) {
  tables_.push_back(std::move(spec));
  return *this;
}

FormsExportBuilder& FormsExportBuilder::tableCount(std::uint16_t count) {
  tableCount_ = count;
  return *this;
}

std::vector<std::uint8_t> FormsExportBuilder::variablePack(const VariableSpec& spec) {
  const auto nameLength = static_cast<std::uint32_t>(2 * (spec.name.size() + 1));
  const auto length = static_cast<std::uint32_t>(28 + nameLength + spec.contents.size());
  ByteWriter w;
  w.u32le(spec.length.value_or(length)).u16le(1).guid(spec.guid).u32le(spec.nameLength.value_or(nameLength));
  w.u16le(spec.id).utf16z(spec.name).bytes(spec.contents);
  return w.data();
}

std::vector<std::uint8_t> FormsExportBuilder::dataTable(const DataTableSpec& spec) {
  constexpr std::uint32_t kHead = 46;
  ByteWriter packs;
  const std::uint32_t variableAt = spec.variables.empty() ? 0 : kHead;
  for (const auto& variable : spec.variables) packs.bytes(variablePack(variable));
  const std::uint32_t ifrAt = spec.ifrPack ? kHead + static_cast<std::uint32_t>(packs.size()) : 0;
  if (spec.ifrPack) packs.bytes(*spec.ifrPack);
  const std::uint32_t stringAt =
      spec.stringPacks.empty() ? 0 : kHead + static_cast<std::uint32_t>(packs.size());
  for (const auto& pack : spec.stringPacks) packs.bytes(pack);
  packs.zeros(spec.trailingBytes);
  ByteWriter w;
  w.u16le(1).guid(spec.packageGuid);
  w.u32le(spec.tableSize.value_or(kHead + static_cast<std::uint32_t>(packs.size())));
  w.u32le(spec.ifrOffset.value_or(ifrAt)).u32le(spec.stringOffset.value_or(stringAt));
  w.u32le(spec.variableOffset.value_or(variableAt)).u32le(0);
  w.u32le(spec.variableCount.value_or(static_cast<std::uint32_t>(spec.variables.size())));
  w.u32le(spec.stringCount.value_or(static_cast<std::uint32_t>(spec.stringPacks.size())));
  w.bytes(packs.data());
  return w.data();
}

std::vector<std::uint8_t> FormsExportBuilder::bytes() const {
  ByteWriter w;
  w.u16le(tableCount_.value_or(static_cast<std::uint16_t>(tables_.size()))).guid(revision_);
  for (const auto& spec : tables_) w.bytes(dataTable(spec));
  return w.data();
}

}  // namespace fixture
