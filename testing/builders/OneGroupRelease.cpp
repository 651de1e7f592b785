/*
 * Writes one form of many one-of questions that share a single list of choices, then wraps it in a
 * data table and, for map, in a map file. The order of the choices sets their stored values, and
 * the position of a question sets its byte in the variable.
 */
#include "testing/builders/OneGroupRelease.h"

#include <algorithm>

#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/IfrBuilder.h"
#include "testing/builders/LargeRelease.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/StringTokens.h"

namespace fixture {
namespace {

constexpr GUID kOneGroupPackage = makeGuid("5C1E6A0B-3D2F-4E71-9A84-0B6D2C4F1E93");
constexpr std::uint8_t kDefaultFlag = 1;

}  // namespace

std::vector<std::uint8_t> OneGroupRelease::map() const {
  MapFileBuilder map;
  map.header(1).identity("ID", {0x20, 0x07, 0x08, 0x05});
  return map.formsExport(formsExport()).bytes();
}

// Question n keeps its value in byte n of the variable.
std::vector<std::uint8_t> OneGroupRelease::formsExport() const {
  StringTokens strings;
  // The tokens are made once, before the questions, and reused for each of them, so a long release
  // does not look the choice texts up again.
  std::vector<std::uint16_t> choiceTokens;
  for (const std::u16string& choice : choices) choiceTokens.push_back(strings.token(choice));
  IfrBuilder forms;
  forms.formSet(kLargeReleaseStore, strings.token(u"Setup"));
  forms.form(1, strings.token(u"Settings"));
  for (int question = 0; question < questions; ++question) {
    forms.oneOf(static_cast<std::uint16_t>(question), 1, strings.token(numberedText(u"Question ", question)));
    // The stored value is the choice's index: with the default list and defaultChoice 2, "Auto"
    // has value 2 and carries the flag. An index outside the list flags no option.
    for (std::size_t c = 0; c < choiceTokens.size(); ++c)
      forms.option(choiceTokens[c], static_cast<std::uint16_t>(c),
                   static_cast<int>(c) == defaultChoice ? kDefaultFlag : 0);
    forms.endOneOf();
  }
  forms.endForm();
  forms.endFormSet();
  DataTableSpec table;
  table.packageGuid = kOneGroupPackage;
  // One byte for each question, as the offsets above assume, and never under 16.
  table.variables = {
      variable(kLargeReleaseStore, u"Setup", 1, static_cast<std::size_t>(std::max(questions, 16)))};
  table.ifrPack = forms.pack();
  // Must follow the loop, which is still adding the question texts.
  table.stringPacks = strings.packs();
  return FormsExportBuilder().table(table).bytes();
}

}  // namespace fixture
