#include "testing/builders/RepeatedTableRelease.h"

#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/IfrBuilder.h"
#include "testing/builders/LargeRelease.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/StringTokens.h"

namespace fixture {
namespace {

constexpr GUID kRepeatedTablePackage = makeGuid("7D3B1C5E-2A49-4F86-B0E1-9C4D6A2F8B17");

DataTableSpec smallTable() {
  StringTokens strings;
  IfrBuilder forms;
  forms.formSet(kLargeReleaseStore, strings.token(u"Setup"))
      .form(1, strings.token(u"Settings"))
      .oneOf(0, 1, strings.token(u"Question 0"))
      .option(strings.token(u"Disabled"), 0, 1)
      .option(strings.token(u"Enabled"), 1)
      .endOneOf()
      .endForm()
      .endFormSet();
  DataTableSpec table;
  table.packageGuid = kRepeatedTablePackage;
  table.variables = {variable(kLargeReleaseStore, u"Setup", 1, 16)};
  table.ifrPack = forms.pack();
  table.stringPacks = strings.packs();
  return table;
}

}  // namespace

std::vector<std::uint8_t> repeatedTableExport(int copies) {
  const DataTableSpec table = smallTable();
  FormsExportBuilder exportBuilder;
  for (int copy = 0; copy < copies; ++copy) exportBuilder.table(table);
  return exportBuilder.bytes();
}

std::vector<std::uint8_t> repeatedTableMap(int copies) {
  MapFileBuilder map;
  map.header(1).identity("ID", {0x20, 0x07, 0x08, 0x05});
  return map.formsExport(repeatedTableExport(copies)).bytes();
}

}  // namespace fixture
