/*
 * Turns a wanted number of choices into a small set of numeric questions and writes them as a
 * forms export or a whole map. The three fields are the only state, and both outputs are computed
 * from them on each call, so a test may change them in between.
 */
#include "testing/builders/NumericRelease.h"

#include <algorithm>

#include "server/release/ReleaseLimits.h"
#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/IfrBuilder.h"
#include "testing/builders/LargeRelease.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/StringTokens.h"

namespace fixture {
namespace {

constexpr GUID kNumericPackage = makeGuid("9E3B6C21-47D5-4A08-B1F2-6D8E0C5A7B34");
constexpr std::uint8_t kWidth = 2;
constexpr std::uint32_t kFullRange = 0x10000;

}  // namespace

// Divides by the 65,536 values of a full-range question: 200,000 gives 3 questions and a rest of
// 3,392. A rest of 0 adds no question. The split relies on `maximum` keeping its default.
NumericRelease NumericRelease::withChoices(std::uint64_t total) {
  NumericRelease release;
  release.questions = static_cast<int>(total / kFullRange);
  release.lastChoices = static_cast<std::uint32_t>(total % kFullRange);
  return release;
}

NumericRelease NumericRelease::pastChoiceLimit() { return withChoices(ReleaseLimits::Choices + 1); }

std::uint64_t NumericRelease::choices() const {
  // Zero is a choice too, hence maximum + 1. The 64-bit operands keep the product from overflowing
  // for many questions.
  return static_cast<std::uint64_t>(questions) * (std::uint64_t{maximum} + 1) + lastChoices;
}

// Question n keeps its value in bytes 2n and 2n + 1 of the variable.
std::vector<std::uint8_t> NumericRelease::formsExport() const {
  StringTokens strings;
  IfrBuilder forms;
  forms.formSet(kLargeReleaseStore, strings.token(u"Setup"));
  forms.form(1, strings.token(u"Values"));
  const int total = questions + (lastChoices ? 1 : 0);
  for (int q = 0; q < total; ++q) {
    // The extra question runs from 0, so 3,392 choices end at 3,391. It is only reached when
    // lastChoices is not 0, so the subtraction cannot wrap.
    const std::uint16_t top = q < questions ? maximum : static_cast<std::uint16_t>(lastChoices - 1);
    forms.numeric(static_cast<std::uint16_t>(q * kWidth), kWidth, strings.token(numberedText(u"Value ", q)),
                  0, 0, 0, top, 1, 0);
  }
  forms.endForm();
  forms.endFormSet();
  DataTableSpec table;
  table.packageGuid = kNumericPackage;
  // Two bytes a question, at least 16 in all. The upper bound is what 16-bit offsets can address,
  // which 32,768 questions fill.
  table.variables = {
      variable(kLargeReleaseStore, u"Setup", 1,
               std::clamp<std::size_t>(static_cast<std::size_t>(total) * kWidth, 16, 0x10000))};
  table.ifrPack = forms.pack();
  table.stringPacks = strings.packs();
  return FormsExportBuilder().table(table).bytes();
}

std::vector<std::uint8_t> NumericRelease::map() const {
  MapFileBuilder map;
  map.header(1).identity("ID", {0x20, 0x07, 0x08, 0x05});
  return map.formsExport(formsExport()).bytes();
}

}  // namespace fixture
