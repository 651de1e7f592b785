/*
 * Generates complete map files whose forms refer to each other in a chosen pattern. One template
 * writes the forms, the variable behind them and the map records, and asks a callback for the
 * targets of each form. The two public functions differ only in that callback and in how many
 * forms get a checkbox.
 */
#include "testing/builders/NestedFormReleases.h"

#include <algorithm>

#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/IfrBuilder.h"
#include "testing/builders/LargeRelease.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/StringTokens.h"

namespace fixture {
namespace {

constexpr GUID kNestedFormsPackage = makeGuid("5C1E8A37-0B6D-4F29-9E43-A7D2C86B1F05");

// Form n holds the checkbox of byte n - 1 of one "Setup" variable (forms up
// to `checked`), and the references that `refersTo(n)` lists.
template <class RefersTo>
std::vector<std::uint8_t> nestedFormsMap(std::uint16_t forms, std::uint16_t checked, RefersTo refersTo) {
  StringTokens strings;
  IfrBuilder ifr;
  ifr.formSet(kLargeReleaseStore, strings.token(u"Setup"));
  for (std::uint16_t id = 1; id <= forms; ++id) {
    ifr.form(id, strings.token(numberedText(u"Form ", id)));
    // Ids start at 1 and bytes at 0, so form 1 uses byte 0. A form past `checked` gets its
    // references alone.
    if (id <= checked)
      ifr.checkbox(static_cast<std::uint16_t>(id - 1), 1, strings.token(numberedText(u"Check ", id)), 0, 0);
    // Targets are plain ids, so a form can refer to one that is written later, or to itself.
    for (const std::uint16_t target : refersTo(id)) ifr.reference(target);
    ifr.endForm();
  }
  ifr.endFormSet();
  DataTableSpec table;
  table.packageGuid = kNestedFormsPackage;
  // One byte for each form, and at least 16 bytes for short lists.
  table.variables = {variable(kLargeReleaseStore, u"Setup", 1, std::max<std::size_t>(forms, 16))};
  table.ifrPack = ifr.pack();
  // Taken after the loop, when every title and prompt has its token.
  table.stringPacks = strings.packs();
  MapFileBuilder map;
  map.header(2).identity("NESTED.86A.0001", {0x20, 0x07, 0x08, 0x05});
  map.features({kFanControlFeature});
  return map.formsExport(FormsExportBuilder().table(table).bytes()).bytes();
}

}  // namespace

std::vector<std::uint8_t> chainedFormsMap(std::uint16_t forms, bool emptyLast) {
  // For 5 forms with emptyLast, forms 1 to 4 get checkboxes. Form 5 gets none, and no reference
  // either, because the callback returns an empty list for the last id.
  const auto checked = static_cast<std::uint16_t>(emptyLast ? forms - 1 : forms);
  return nestedFormsMap(forms, checked, [&](std::uint16_t id) {
    return id < forms ? std::vector<std::uint16_t>{static_cast<std::uint16_t>(id + 1)}
                      : std::vector<std::uint16_t>{};
  });
}

std::vector<std::uint8_t> formsReferringToAllMap(std::uint16_t forms) {
  std::vector<std::uint16_t> all(forms);
  for (std::uint16_t id = 1; id <= forms; ++id) all[id - 1u] = id;
  // The number of references grows with the square of the forms: 100 forms hold 10,000.
  return nestedFormsMap(forms, forms, [&](std::uint16_t) { return all; });
}

}  // namespace fixture
