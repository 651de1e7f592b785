#pragma once
// The setup forms exported in a map file: parses the data tables (variables,
// strings per language, IFR forms), answers string lookups in the chosen
// language, and runs the passes that turn the forms into the form model.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Guid.h"
#include "platform/HResult.h"
#include "server/release/FormEntry.h"
#include "server/release/FormItemTarget.h"
#include "server/release/HiiFormSet.h"
#include "server/release/MFGroupList.h"
#include "server/release/ReleaseLimits.h"

// A firmware variable named by the map file, or a store with the question ids
// whose values it holds.
struct CVariableName {
  GUID guid{};
  std::u16string name;
  std::vector<WORD> questionIds;
};

class CFormsDatabase final : public IFormItemTarget {
 public:
  static constexpr GUID kRevisionA = makeGuid("CD361957-AFBE-425E-A358-5F5889CFFE7B");
  static constexpr GUID kRevisionB = makeGuid("EA816D2C-CEE5-4F02-99B5-D3905CBBD077");
  static constexpr std::size_t kExportHeadSize = 18;

  CFormsDatabase() = default;
  CFormsDatabase(const CFormsDatabase&) = delete;
  CFormsDatabase& operator=(const CFormsDatabase&) = delete;

  HRESULT SetLanguage(std::u16string language);
  // Codes of two UTF-16 characters; a question whose "uqi" string equals one is left out.
  HRESULT AddExcludedQuestions(const std::vector<std::u16string>& codes);
  HRESULT AddVariableNames(const std::vector<CVariableName>& names);
  // E_POINTER for a null export or list, QRN_E_FORMS_REVISION for an unknown
  // revision, E_UNEXPECTED for a malformed table, QRN_E_TOO_MANY_CHOICES when
  // the questions would make more choices than the limit, E_FAIL when the
  // hierarchy cannot be built.
  HRESULT ParseExport(const BYTE* data, std::size_t size, CMFGroupList* groups);
  // ParseExport's first step: the data tables parsed and their choices
  // counted, with its refusals, before anything is built.
  HRESULT ParseTables(const BYTE* data, std::size_t size);
  // ParseExport's answer without building the form model: the tables parsed
  // and their choices counted, and the forms' nesting checked.
  HRESULT CheckExport(const BYTE* data, std::size_t size);
  // The most choices a release's questions may make; tests lower it to reach
  // the limit without building millions of choices.
  void SetChoiceLimit(std::uint64_t limit) { choiceLimit_ = limit; }

  HRESULT GetVariablePackCount(DWORD* count) const;
  // The string of a token in the current form set and language, or null. Sets
  // *excluded (never clears it) when the token's "uqi" string is an excluded code.
  const std::u16string* LookupString(WORD token, BOOL* excluded) override;

  // The passes, in the order ParseExport runs them.
  HRESULT CollectStoreQuestions();
  HRESULT FilterConditions();
  // E_FAIL when the forms with a title nest past the hierarchy's limits
  // (CFormHierarchy): judged on the forms alone, before any group is built,
  // so that a check without the model refuses what the load refuses.
  HRESULT CheckNesting();
  HRESULT BuildGroups();
  HRESULT BuildHierarchy(CMFGroupList* groups);
  HRESULT FlattenSingleGroup(CMFGroupList* groups);
  // Adds the item to the group unless the same question is already in the
  // model; then its choices are merged into that one. *result: 1 added, 0 merged.
  HRESULT AttachItem(std::unique_ptr<CMFItem> item, CMFGroup& group, LONG* result) override;

  const std::vector<CHiiFormSet>& GetFormSets() const { return formSets_; }
  const std::vector<CVariableName>& GetStoreQuestions() const { return storeQuestions_; }
  const std::u16string& GetLanguage() const { return language_; }

  // How many times a form model was begun (BuildGroups) in this process: a
  // test reads it to see that a question about a release built none.
  static std::uint64_t FormModelsBuilt();

 private:
  const CHiiVariablePack* StoreOf(const CHiiFormSet& formSet) const;
  bool IsMapVariable(const CHiiVariablePack& store) const;
  const CVariableName* StoreQuestionsOf(const CHiiVariablePack& store) const;
  void ChooseStringPacks();
  // The title of a form of the current form set; null when it has none or
  // it is excluded, and the form is left out.
  const std::u16string* TitleOf(const ifr::Form& form);
  HRESULT BuildFormGroup(const CHiiFormSet& formSet, const ifr::Form& form);

  struct AttachedItem {
    const CMFGroup* group;
    CMFItem* item;
  };

  std::vector<CHiiFormSet> formSets_;
  std::u16string language_ = u"eng";
  std::vector<std::u16string> excludedCodes_;
  std::vector<CVariableName> mapVariableNames_;
  std::vector<CVariableName> storeQuestions_;
  // String lookup state: the packs chosen for a form set, and the form set asked about.
  const std::vector<CHiiStringPack>* currentPacks_ = nullptr;
  int languagePack_ = -1;
  int uqiPack_ = -1;
  int packsChosenFor_ = -1;
  int currentFormSet_ = -1;
  std::vector<CFormEntry> formEntries_;
  // Every attached item, in the order attached, by its hash with and without
  // its variable: a search looks only at the items of the new one's hash, so
  // many copies of a table each find their own at once.
  std::unordered_map<std::size_t, std::vector<AttachedItem>> attachedByVariable_;
  std::unordered_map<std::size_t, std::vector<AttachedItem>> attachedAnyVariable_;
  std::unordered_set<const CMFGroup*> formGroups_;
  WORD formSetNumber_ = 0;
  std::uint64_t choiceLimit_ = ReleaseLimits::Choices;
};
