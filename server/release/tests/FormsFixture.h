#pragma once
// Parses builder-made forms straight through the forms database.

#include <memory>
#include <string>
#include <vector>

#include "server/release/FormsDatabase.h"
#include "server/release/ReleaseLimits.h"
#include "server/release/tests/ReleaseTestSupport.h"
#include "testing/builders/IfrBuilder.h"
#include "testing/builders/StringTokens.h"

namespace release_test {

inline constexpr GUID kStore = makeGuid("A04A27F4-DF00-4D42-B552-39511302113D");

struct ParsedForms {
  HRESULT hr = E_FAIL;
  std::unique_ptr<CFormsDatabase> database = std::make_unique<CFormsDatabase>();
  std::unique_ptr<CMFGroupList> groups = std::make_unique<CMFGroupList>();
  std::string tree() const { return describe(groups.get()); }
};

struct ParseOptions {
  bool storeIsMapVariable = true;
  std::vector<std::u16string> excluded;
  std::uint64_t choiceLimit = ReleaseLimits::Choices;
};

inline ParseOptions excluding(std::vector<std::u16string> codes) {
  ParseOptions options;
  options.excluded = std::move(codes);
  return options;
}

inline ParseOptions withoutMapVariables() {
  ParseOptions options;
  options.storeIsMapVariable = false;
  return options;
}

inline ParsedForms parseExport(const std::vector<std::uint8_t>& hiiExport, const ParseOptions& options = {}) {
  ParsedForms parsed;
  if (options.storeIsMapVariable) parsed.database->AddVariableNames({{kStore, u"Setup", {}}});
  parsed.database->AddExcludedQuestions(options.excluded);
  parsed.database->SetChoiceLimit(options.choiceLimit);
  parsed.hr = parsed.database->ParseExport(hiiExport.data(), hiiExport.size(), parsed.groups.get());
  return parsed;
}

// One form set of forms over the store "Setup", with its "eng" and "uqi" strings.
inline ParsedForms parseForms(const fixture::IfrBuilder& forms, const fixture::StringTokens& strings,
                              const ParseOptions& options = {}) {
  return parseExport(
      fixture::FormsExportBuilder().table(table(kStore, forms.pack(), strings.packs())).bytes(), options);
}

}  // namespace release_test
