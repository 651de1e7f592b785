#pragma once
// Writes the forms export of a map file: the export head and its data tables,
// each with variable packs, an IFR pack and string packs. The table head's
// size, offsets and counts are computed, and each can be overridden to make a
// deliberately broken table.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Guid.h"

namespace fixture {

inline constexpr GUID kFormsRevisionA = makeGuid("CD361957-AFBE-425E-A358-5F5889CFFE7B");
inline constexpr GUID kFormsRevisionB = makeGuid("EA816D2C-CEE5-4F02-99B5-D3905CBBD077");

struct VariableSpec {
  GUID guid{};
  std::u16string name;
  std::uint16_t id = 0;
  std::vector<std::uint8_t> contents;
  std::optional<std::uint32_t> length;      // the pack length field, when it shall lie
  std::optional<std::uint32_t> nameLength;  // likewise for the name length
};

// A variable with zeroed default contents of the given size.
inline VariableSpec variable(const GUID& guid, std::u16string name, std::uint16_t id, std::size_t size) {
  VariableSpec spec;
  spec.guid = guid;
  spec.name = std::move(name);
  spec.id = id;
  spec.contents.assign(size, 0);
  return spec;
}

struct DataTableSpec {
  GUID packageGuid{};
  std::vector<VariableSpec> variables;
  std::optional<std::vector<std::uint8_t>> ifrPack;
  std::vector<std::vector<std::uint8_t>> stringPacks;
  // Head fields to force; unset ones are computed.
  std::optional<std::uint32_t> tableSize, ifrOffset, stringOffset, variableOffset, variableCount, stringCount;
  std::size_t trailingBytes = 0;  // padding inside the table after its packs
};

class FormsExportBuilder {
 public:
  explicit FormsExportBuilder(const GUID& revision = kFormsRevisionA) : revision_(revision) {}

  FormsExportBuilder& table(DataTableSpec spec);
  FormsExportBuilder& tableCount(std::uint16_t count);  // the head's count, when it shall lie
  std::vector<std::uint8_t> bytes() const;

  static std::vector<std::uint8_t> variablePack(const VariableSpec& spec);
  static std::vector<std::uint8_t> dataTable(const DataTableSpec& spec);

 private:
  GUID revision_;
  std::vector<DataTableSpec> tables_;
  std::optional<std::uint16_t> tableCount_;
};

}  // namespace fixture
