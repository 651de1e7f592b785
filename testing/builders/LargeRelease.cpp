#include "testing/builders/LargeRelease.h"

#include <string>

#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/IfrBuilder.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/StringTokens.h"

namespace fixture {
namespace {

constexpr GUID kLargeReleasePackage = makeGuid("11111111-2222-3333-4444-555555555555");
constexpr int kTopGroups = 10;
constexpr int kDepth = 4;
constexpr int kNumericEvery = 10;  // every tenth question is numeric 0..255
constexpr std::size_t kVariableSize = 4096;

}  // namespace

std::vector<std::uint8_t> largeReleaseMap(bool fanControlFeature, int questions) {
  MapFileBuilder map;
  map.header(1).identity("ID", {0x20, 0x07, 0x08, 0x05});
  if (fanControlFeature) map.features({kFanControlFeature});
  return map.formsExport(largeReleaseFormsExport(questions)).bytes();
}

// Forms 1..40: each top form refers to a chain of three nested forms; the
// questions are spread evenly over all forty.
std::vector<std::uint8_t> largeReleaseFormsExport(int questions) {
  StringTokens strings;
  IfrBuilder forms;
  const std::uint16_t disabled = strings.token(u"Disabled");
  const std::uint16_t enabled = strings.token(u"Enabled");
  const std::uint16_t automatic = strings.token(u"Auto");
  forms.formSet(kLargeReleaseStore, strings.token(u"Setup"));
  constexpr int kForms = kTopGroups * kDepth;
  const int perForm = questions / kForms;
  int question = 0;
  for (int f = 0; f < kForms; ++f) {
    const auto formId = static_cast<std::uint16_t>(f + 1);
    forms.form(formId, strings.token(numberedText(u"Group ", f)));
    if (f % kDepth != kDepth - 1)
      forms.reference(static_cast<std::uint16_t>(formId + 1), strings.token(numberedText(u"Group ", f + 1)));
    for (int q = 0; q < perForm; ++q, ++question) {
      const auto id = static_cast<std::uint16_t>(question);
      const std::uint16_t prompt = strings.token(numberedText(u"Question ", question));
      if (question % kNumericEvery == 0) {
        forms.numeric(id, 1, prompt, 0, 0, 0, 255, 1, 128);
      } else {
        forms.oneOf(id, 1, prompt).option(disabled, 0, 1).option(enabled, 1).option(automatic, 2).endOneOf();
      }
    }
    forms.endForm();
  }
  forms.endFormSet();
  DataTableSpec table;
  table.packageGuid = kLargeReleasePackage;
  table.variables = {variable(kLargeReleaseStore, u"Setup", 1, kVariableSize)};
  table.ifrPack = forms.pack();
  table.stringPacks = strings.packs();
  return FormsExportBuilder().table(table).bytes();
}

}  // namespace fixture
