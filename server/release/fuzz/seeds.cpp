// Seeds of the release readers' fuzz targets, from the release builders.

#include "server/release/ReleaseLimits.h"
#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/FuzzSeeds.h"
#include "testing/builders/LegacyMapBuilder.h"
#include "testing/builders/NumericRelease.h"
#include "testing/builders/RealisticRelease.h"

using namespace fixture;

namespace {

void mapSeeds(FuzzSeeds& seeds) {
  RealisticRelease release;
  seeds.add("map_reader_fuzz", "realistic.qrn", release.bytes());
  release.withVariableNames = false;
  release.withExcludedCodes = false;
  seeds.add("map_reader_fuzz", "plain.qrn", release.bytes());
  const std::vector<std::uint8_t> emptyExport = FormsExportBuilder().bytes();
  seeds.add("map_reader_fuzz", "revision1.qrn",
            MapFileBuilder().header(1).identity("ID", {0x20, 0x07, 0x08, 0x05}).formsExport(emptyExport).bytes());
  seeds.add("map_reader_fuzz", "short_header.qrn",
            MapFileBuilder().shortHeader(kHeaderRecordB).identity("ID", {0x20, 0x07, 0x08, 0x05}, "T")
                .formsExport(emptyExport).bytes());
}

void formsExportSeeds(FuzzSeeds& seeds) {
  const RealisticRelease release;
  seeds.add("forms_export_fuzz", "realistic.bin", release.formsExport());
  seeds.add("forms_export_fuzz", "main_table.bin", FormsExportBuilder().table(release.mainTable()).bytes());
  seeds.add("forms_export_fuzz", "revision_b.bin",
            FormsExportBuilder(kFormsRevisionB).table(release.mainTable()).table(release.extraTable()).bytes());
}

// Numeric questions of the full 16-bit range: two kilobytes that ask for more
// choices than the readers take; and one question of 4,096 values that they
// build quickly.
void choiceSeeds(FuzzSeeds& seeds) {
  const NumericRelease tooMany = NumericRelease::withChoices(ReleaseLimits::Choices + 1);
  seeds.add("map_reader_fuzz", "too_many_choices.qrn", tooMany.map());
  seeds.add("forms_export_fuzz", "too_many_choices.bin", tooMany.formsExport());
  const NumericRelease wide{1, 4095};
  seeds.add("map_reader_fuzz", "numeric_4096_values.qrn", wide.map());
  seeds.add("forms_export_fuzz", "numeric_4096_values.bin", wide.formsExport());
}

void legacySeeds(FuzzSeeds& seeds) {
  seeds.add("legacy_map_fuzz", "complete.map", LegacyMapBuilder::complete("0708051234", {"Boot", "1\xAB sec"}).bytes());
  seeds.add("legacy_map_fuzz", "no_strings.map", LegacyMapBuilder::complete("1231999999").bytes());
}

}  // namespace

int main(int argc, char** argv) {
  return runFuzzSeeds(argc, argv, [](FuzzSeeds& seeds) {
    mapSeeds(seeds);
    formsExportSeeds(seeds);
    choiceSeeds(seeds);
    legacySeeds(seeds);
  });
}
