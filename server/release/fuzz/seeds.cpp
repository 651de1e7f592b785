// Seeds of the release readers' fuzz targets, from the release builders.

#include <string>

#include "server/release/ReleaseLimits.h"
#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/FuzzSeeds.h"
#include "testing/builders/LargeRelease.h"
#include "testing/builders/LegacyMapBuilder.h"
#include "testing/builders/NestedFormReleases.h"
#include "testing/builders/NumericRelease.h"
#include "testing/builders/OneGroupRelease.h"
#include "testing/builders/RealisticRelease.h"
#include "testing/builders/RepeatedTableRelease.h"

using namespace fixture;

namespace {

// The map-file targets (the whole load, and the features check beside it) share their seeds.
void addMap(FuzzSeeds& seeds, const char* name, const std::vector<std::uint8_t>& bytes) {
  for (const char* target : {"map_reader_fuzz", "map_check_fuzz"}) seeds.add(target, name, bytes);
}

void mapSeeds(FuzzSeeds& seeds) {
  RealisticRelease release;
  addMap(seeds, "realistic.qrn", release.bytes());
  release.withVariableNames = false;
  release.withExcludedCodes = false;
  addMap(seeds, "plain.qrn", release.bytes());
  const std::vector<std::uint8_t> emptyExport = FormsExportBuilder().bytes();
  addMap(
      seeds, "revision1.qrn",
      MapFileBuilder().header(1).identity("ID", {0x20, 0x07, 0x08, 0x05}).formsExport(emptyExport).bytes());
  addMap(seeds, "short_header.qrn",
         MapFileBuilder()
             .shortHeader(kHeaderRecordB)
             .identity("ID", {0x20, 0x07, 0x08, 0x05}, "T")
             .formsExport(emptyExport)
             .bytes());
}

void formsExportSeeds(FuzzSeeds& seeds) {
  const RealisticRelease release;
  seeds.add("forms_export_fuzz", "realistic.bin", release.formsExport());
  seeds.add("forms_export_fuzz", "main_table.bin", FormsExportBuilder().table(release.mainTable()).bytes());
  seeds.add(
      "forms_export_fuzz", "revision_b.bin",
      FormsExportBuilder(kFormsRevisionB).table(release.mainTable()).table(release.extraTable()).bytes());
}

// Numeric questions of the full 16-bit range: two kilobytes that ask for more
// choices than the readers take; and one question of 4,096 values that they
// build quickly.
void choiceSeeds(FuzzSeeds& seeds) {
  const NumericRelease tooMany = NumericRelease::withChoices(ReleaseLimits::Choices + 1);
  addMap(seeds, "too_many_choices.qrn", tooMany.map());
  seeds.add("forms_export_fuzz", "too_many_choices.bin", tooMany.formsExport());
  const NumericRelease wide{1, 4095};
  addMap(seeds, "numeric_4096_values.qrn", wide.map());
  seeds.add("forms_export_fuzz", "numeric_4096_values.bin", wide.formsExport());
}

// Forms nested at the model's limits and past them: the loads the check
// must answer alike without building the model.
void nestingSeeds(FuzzSeeds& seeds) {
  constexpr auto kNesting = static_cast<std::uint16_t>(ReleaseLimits::FormNesting);
  addMap(seeds, "forms_chained_to_the_limit.qrn", chainedFormsMap(kNesting));
  addMap(seeds, "forms_chained_past_the_limit.qrn", chainedFormsMap(kNesting + 1, true));
  addMap(seeds, "forms_referring_to_all.qrn", formsReferringToAllMap(14));
}

void legacySeeds(FuzzSeeds& seeds) {
  seeds.add("legacy_map_fuzz", "complete.map",
            LegacyMapBuilder::complete("0708051234", {"Boot", "1\xAB sec"}).bytes());
  seeds.add("legacy_map_fuzz", "no_strings.map", LegacyMapBuilder::complete("1231999999").bytes());
}

// Files of a real release's size, and cut-down copies of files that once
// cost seconds: one data table many times over, and a release of many
// questions (each a byte of one variable).
constexpr int kRepeatedTables = 500;
constexpr int kManyQuestions = 4000;

OneGroupRelease manyQuestions() {
  OneGroupRelease release;
  release.questions = kManyQuestions;
  release.choices = {u"Disabled", u"Enabled"};
  return release;
}

void largeMapSeeds(FuzzSeeds& seeds) {
  addMap(seeds, "large.qrn", largeReleaseMap(true));
  addMap(seeds, "repeated_tables.qrn", repeatedTableMap(kRepeatedTables));
  addMap(seeds, "many_questions.qrn", manyQuestions().map());
}

void largeFormsExportSeeds(FuzzSeeds& seeds) {
  seeds.add("forms_export_fuzz", "large.bin", largeReleaseFormsExport());
  seeds.add("forms_export_fuzz", "repeated_tables.bin", repeatedTableExport(kRepeatedTables));
  seeds.add("forms_export_fuzz", "many_questions.bin", manyQuestions().formsExport());
}

// A string table as long as a firmware's: its 16-bit offsets reach about 40 KiB.
void largeLegacySeeds(FuzzSeeds& seeds) {
  std::vector<std::string> strings;
  for (int i = 0; i < 2000; ++i) strings.push_back("Setup string " + std::to_string(i));
  seeds.add("legacy_map_fuzz", "long_string_table.map",
            LegacyMapBuilder::complete("0708051234", strings).bytes());
}

}  // namespace

int main(int argc, char** argv) {
  return runFuzzSeeds(argc, argv, [](FuzzSeeds& seeds) {
    mapSeeds(seeds);
    formsExportSeeds(seeds);
    choiceSeeds(seeds);
    nestingSeeds(seeds);
    legacySeeds(seeds);
    largeMapSeeds(seeds);
    largeFormsExportSeeds(seeds);
    largeLegacySeeds(seeds);
  });
}
