#pragma once
// Helpers shared by the release reader tests: load builder-made bytes through
// a real file, and write a form model as text to compare with expectations.

#include <memory>
#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "server/release/MFGroup.h"
#include "server/release/VeltoMapReader.h"
#include "testing/TempFile.h"
#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/MapFileBuilder.h"

namespace release_test {

struct Loaded {
  HRESULT hr = E_FAIL;
  std::unique_ptr<CVeltoMapReader> reader = std::make_unique<CVeltoMapReader>();
};

// Through `file`, rewritten: a test that loads thousands of variants reuses one.
inline Loaded loadBytes(const fixture::TempFile& file, const std::vector<std::uint8_t>& bytes) {
  file.rewrite(bytes);
  Loaded loaded;
  loaded.hr = loaded.reader->Load(file.wide().c_str(), u"eng");
  return loaded;
}

inline Loaded loadBytes(const std::vector<std::uint8_t>& bytes) {
  return loadBytes(fixture::TempFile({}), bytes);
}

// A map file with a header, an identity and the given forms export.
inline fixture::MapFileBuilder minimalMap(const std::vector<std::uint8_t>& hiiExport) {
  fixture::MapFileBuilder map;
  map.header(1).identity("ID", {0x20, 0x07, 0x08, 0x05}).formsExport(hiiExport);
  return map;
}

inline Loaded loadExport(const std::vector<std::uint8_t>& hiiExport) {
  return loadBytes(minimalMap(hiiExport).bytes());
}

// A named constant, not a call in the default argument: clang refuses a
// consteval call there.
inline constexpr GUID kTablePackage = makeGuid("11111111-2222-3333-4444-555555555555");

// One form set's table: a store variable with the form set's GUID and the given forms and strings.
inline fixture::DataTableSpec table(const GUID& store, const std::vector<std::uint8_t>& ifrPack,
                                    std::vector<std::vector<std::uint8_t>> stringPacks,
                                    const GUID& package = kTablePackage) {
  fixture::DataTableSpec spec;
  spec.packageGuid = package;
  spec.variables = {fixture::variable(store, u"Setup", 1, 16)};
  spec.ifrPack = ifrPack;
  spec.stringPacks = std::move(stringPacks);
  return spec;
}

inline std::string text(const std::u16string& s) { return utf16ToUtf8(s); }

// "Name[item{choice*,choice},...|Sub[...]]"; * marks default choices,
// L and H lockable and hideable items, O an ordered-list group.
inline std::string describe(const CMFGroupList* list);

inline std::string describeItem(const CMFItem& item) {
  std::string out = text(item.GetPrompt());
  if (item.IsLockable()) out += "(L)";
  if (item.IsHideable()) out += "(H)";
  out += "{";
  const CMFChoiceList* choices = item.GetChoiceList();
  for (LONG c = 0; choices && c < choices->GetCount(); ++c) {
    if (c) out += ",";
    out += text(choices->GetAt(c)->GetText());
    if (choices->GetAt(c)->IsDefault()) out += "*";
  }
  return out + "}";
}

inline std::string describeGroup(const CMFGroup& group) {
  std::string out = text(group.GetName()) + (group.IsOrderedList() ? "(O)" : "") + "[";
  for (LONG i = 0; i < group.GetItemCount(); ++i) out += (i ? "," : "") + describeItem(*group.GetItem(i));
  if (group.HasSubgroups()) out += "|" + describe(group.GetSubgroups());
  return out + "]";
}

inline std::string describe(const CMFGroupList* list) {
  if (!list) return "<none>";
  std::string out;
  for (LONG g = 0; g < list->GetCount(); ++g) out += (g ? " " : "") + describeGroup(*list->GetAt(g));
  return out;
}

}  // namespace release_test
