/*
 * Describes a small but varied setup release: two form sets over two variables, with nested and
 * looping forms, conditions and questions of several kinds. The constructor fills both form
 * builders and the string table they share; the const methods then pack these into data tables, a
 * forms export and a map. The map is written anew on each call, so changes to the BIOS id or the
 * two switches made after construction take effect.
 */
#include "testing/builders/RealisticRelease.h"

namespace fixture {

namespace {
// The values are the form ids, 1 to 7. References use them, so a form can be named before it is
// defined, as Boot is.
enum Form : std::uint16_t { kMain = 1, kAdvanced, kBoot, kCpu, kChipset, kLoopA, kLoopB };
}

RealisticRelease::RealisticRelease() {
  StringTokens& s = strings;
  // These two tokens serve questions in both form sets.
  const std::uint16_t enabled = s.token(u"Enabled"), disabled = s.token(u"Disabled");
  // Main leads to Advanced and Boot, and Advanced to CPU and Chipset; CPU refers to Chipset again,
  // so that form is reached by two paths. Loop A and Loop B refer only to each other, and no other
  // form leads to them. Byte 0x10 is asked for twice: Main offers values 0 and 1, Boot 0 and 2.
  // The condition around Fan Threshold tests that byte for 1, the value of Deutsch. s[...] is used
  // for texts already given a token; the chain runs from left to right, so moving a form can put a
  // lookup before its token.
  mainForms.formSet(kSetupStore, s.token(u"Setup"))
      .form(kMain, s.token(u"Main"))
      .subtitle(s.token(u"System Overview"))
      .text(0, s.token(u"BIOS Version"))
      .reference(kAdvanced, s.token(u"Advanced"))
      .reference(kBoot, s.token(u"Boot"))
      .oneOf(0x10, 1, s.token(u"Language", u"LG"), s.token(u"Choose the language"))
      .option(s.token(u"English"), 0, 1)
      .option(s.token(u"Deutsch"), 1)
      .endOneOf()
      .checkbox(0x11, 1, s.token(u"Quiet Boot", u"QB"), s.token(u"Hide the boot messages"), 0x01)
      .endForm()
      .form(kAdvanced, s[u"Advanced"])
      .reference(kCpu, s.token(u"CPU"))
      .reference(kChipset, s.token(u"Chipset"))
      .grayOutIf()
      .valueTest(kLockControlByte, 1, 1)
      .oneOf(0x20, 1, s.token(u"Hyper-Threading", u"HT"))
      .option(enabled, 1, 1)
      .option(disabled, 0)
      .endOneOf()
      .endIf()
      .suppressIf()
      .valueTest(0x10, 1, 1)  // Language's own byte: not a control byte
      .numeric(0x22, 1, s.token(u"Fan Threshold", u"FT"), 0, 0x10, 0, 10, 5, 5)
      .endIf()
      .endForm()
      .form(kCpu, s[u"CPU"])
      .reference(kChipset, s[u"Chipset"])
      .suppressIf()
      .valueTest(kHideControlByte, 1, 0)
      .checkbox(0x24, 1, s.token(u"Turbo", u"TB"), 0, 0x00)
      .endIf()
      .endForm()
      .form(kChipset, s[u"Chipset"])
      .oneOf(0x28, 1, s.token(u"Memory Remap", u"MR"))
      .option(enabled, 1)
      .option(disabled, 0, 1)
      .endOneOf()
      .endForm()
      .form(kBoot, s[u"Boot"])
      .orderedList(0x40, 3, s.token(u"Boot Order", u"BO"))
      .option(s.token(u"HDD"), 1)
      .option(s.token(u"CD"), 2)
      .option(s.token(u"USB"), 3)
      .option(s.token(u"Network"), 4)
      .oneOf(0x10, 1, s[u"Language"], s[u"Choose the language"])
      .option(s[u"English"], 0, 1)
      .option(s.token(u"Francais"), 2)
      .endOneOf()
      .oneOf(0x44, 1, s.token(u"Debug Mode", u"DM"))
      .option(enabled, 1)
      .option(disabled, 0, 1)
      .endOneOf()
      .endForm()
      .form(kLoopA, s.token(u"Loop A"))
      .reference(kLoopB)
      .oneOf(0x50, 1, s.token(u"Loop Setting", u"LS"))
      .option(enabled, 1, 1)
      .endOneOf()
      .endForm()
      .form(kLoopB, s.token(u"Loop B"))
      .reference(kLoopA)
      .endForm()
      .endFormSet();
  // Form id 1 is used again here, as this is a form set of its own. Its texts go into the same
  // string table as the main ones.
  extraForms.formSet(kExtraStore, s.token(u"Power"))
      .form(1, s[u"Power"])
      .oneOf(0x05, 1, s.token(u"Wake on LAN", u"WL"))
      .option(enabled, 1)
      .option(disabled, 0, 1)
      .endOneOf()
      .endForm()
      .endFormSet();
}

DataTableSpec RealisticRelease::mainTable() const {
  DataTableSpec table;
  table.packageGuid = kPackage;
  table.variables = {variable(kSetupStore, u"Setup", 1, 64)};
  table.ifrPack = mainForms.pack();
  // Carries the texts of both form sets, because they share one string table.
  table.stringPacks = strings.packs();
  return table;
}

DataTableSpec RealisticRelease::extraTable() const {
  DataTableSpec table;
  table.packageGuid = kPackage;
  // No string packs are set here: the tokens in these forms belong to the packs of the main table,
  // which has the same package GUID. Exporting this table alone would leave them without texts.
  table.variables = {variable(kExtraStore, u"Extra", 2, 8)};
  table.ifrPack = extraForms.pack();
  return table;
}

std::vector<std::uint8_t> RealisticRelease::formsExport() const {
  return FormsExportBuilder().table(mainTable()).table(extraTable()).bytes();
}

MapFileBuilder RealisticRelease::map() const {
  MapFileBuilder map;
  map.header(2).identity(biosId, {0x20, 0x07, 0x08, 0x05}, "IDENT");
  map.featurePairs({{kCompatibilityFeature, kKnownQualifier}}).features({kFanControlFeature});
  // Five bytes of body make a size of 25, so seven bytes of padding follow.
  map.record(kUnknownRecord, {1, 2, 3, 4, 5});
  // DM is the code given to Debug Mode on the Boot form.
  if (withExcludedCodes) map.excludedQuestions({u"DM"});
  if (withVariableNames) map.variableNames({{kSetupStore, u"Setup"}, {kExtraStore, u"Extra"}});
  map.formsExport(formsExport());
  // The builder is returned rather than its bytes, so a caller can append further records or read
  // the record offsets.
  return map;
}

}  // namespace fixture
