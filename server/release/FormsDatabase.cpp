#include "server/release/FormsDatabase.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>

#include "platform/ByteCursor.h"
#include "server/release/ChoiceCount.h"
#include "server/release/FormHierarchy.h"
#include "server/release/FormItemBuilder.h"
#include "server/release/HiiDataTableParser.h"
#include "server/typelib/ServerErrors.h"

namespace {

std::atomic<std::uint64_t> formModelsBuilt{0};

bool hasFormSetGuid(const CHiiFormSet& formSet) {
  return formSet.ifr && formSet.ifr->formSet && !(formSet.ifr->formSet->guid == GUID_NULL);
}

// Every question of a form, all four kinds, for passes that treat them alike.
template <typename Form, typename Visit>
void forEachQuestion(Form& form, Visit visit) {
  for (auto& q : form.oneOfs) visit(q);
  for (auto& q : form.numerics) visit(q);
  for (auto& q : form.orderedLists) visit(q);
  for (auto& q : form.checkboxes) visit(q);
}

}  // namespace

HRESULT CFormsDatabase::SetLanguage(std::u16string language) {
  language_ = std::move(language);
  return S_OK;
}

HRESULT CFormsDatabase::AddExcludedQuestions(const std::vector<std::u16string>& codes) {
  excludedCodes_.insert(excludedCodes_.end(), codes.begin(), codes.end());
  return S_OK;
}

HRESULT CFormsDatabase::AddVariableNames(const std::vector<CVariableName>& names) {
  for (const auto& entry : names) mapVariableNames_.push_back({entry.guid, entry.name, {}});
  return S_OK;
}

HRESULT CFormsDatabase::ParseExport(const BYTE* data, std::size_t size, CMFGroupList* groups) {
  if (!data || !groups) return E_POINTER;
  HRESULT hr = ParseTables(data, size);
  if (SUCCEEDED(hr)) hr = CollectStoreQuestions();
  if (SUCCEEDED(hr)) hr = FilterConditions();
  if (SUCCEEDED(hr)) hr = CheckNesting();
  if (SUCCEEDED(hr)) hr = BuildGroups();
  if (SUCCEEDED(hr)) hr = BuildHierarchy(groups);
  if (SUCCEEDED(hr)) hr = FlattenSingleGroup(groups);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CFormsDatabase::ParseTables(const BYTE* data, std::size_t size) {
  if (!data) return E_POINTER;
  const std::span<const std::uint8_t> bytes(data, size);
  ByteCursor head(bytes);
  WORD tableCount = 0;
  GUID revision{};
  if (!head.u16le(tableCount) || !head.guid(revision)) return E_UNEXPECTED;
  if (!(revision == kRevisionA) && !(revision == kRevisionB)) return QRN_E_FORMS_REVISION;
  std::size_t offset = kExportHeadSize;
  for (WORD t = 0; t < tableCount; ++t) {
    CHiiFormSet& formSet = formSets_.emplace_back();
    DWORD tableSize = 0;
    if (FAILED(CHiiDataTableParser::Parse(bytes.subspan(offset), formSetNumber_, formSet, tableSize)))
      return E_UNEXPECTED;
    offset += tableSize;
  }
  // Counted before anything is built: the model, the setup tree and the saved
  // record all grow with the choices.
  return choice_count::ofFormSets(formSets_) > choiceLimit_ ? QRN_E_TOO_MANY_CHOICES : S_OK;
}

HRESULT CFormsDatabase::CheckExport(const BYTE* data, std::size_t size) {
  HRESULT hr = ParseTables(data, size);
  // The one pass after the tables that can refuse a release.
  if (SUCCEEDED(hr)) hr = CheckNesting();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CFormsDatabase::GetVariablePackCount(DWORD* count) const {
  if (!count) return E_POINTER;
  std::uint64_t sum = 0;
  for (const auto& formSet : formSets_) sum += formSet.declaredVariablePackCount;
  *count = static_cast<DWORD>(std::min<std::uint64_t>(sum, 0xFFFFFFFFu));
  return S_OK;
}

void CFormsDatabase::ChooseStringPacks() {
  packsChosenFor_ = currentFormSet_;
  currentPacks_ = nullptr;
  languagePack_ = uqiPack_ = -1;
  if (currentFormSet_ < 0 || static_cast<std::size_t>(currentFormSet_) >= formSets_.size()) return;
  const CHiiFormSet& own = formSets_[static_cast<std::size_t>(currentFormSet_)];
  if (!own.stringPacks.empty()) {
    currentPacks_ = &own.stringPacks;
  } else {
    // A table without strings borrows those of a table of the same package.
    for (const auto& other : formSets_) {
      if (&other != &own && other.packageGuid == own.packageGuid && !other.stringPacks.empty()) {
        currentPacks_ = &other.stringPacks;
        break;
      }
    }
  }
  if (!currentPacks_) return;
  for (std::size_t i = 0; i < currentPacks_->size(); ++i) {
    const std::u16string& language = (*currentPacks_)[i].language;
    if (languagePack_ < 0 && language == language_) languagePack_ = static_cast<int>(i);
    if (uqiPack_ < 0 && language == u"uqi") uqiPack_ = static_cast<int>(i);
  }
}

const std::u16string* CFormsDatabase::LookupString(WORD token, BOOL* excluded) {
  if (currentFormSet_ != packsChosenFor_) ChooseStringPacks();
  if (!currentPacks_ || languagePack_ < 0) return nullptr;
  const CHiiStringPack& pack = (*currentPacks_)[static_cast<std::size_t>(languagePack_)];
  if (token >= pack.strings.size()) return nullptr;
  if (uqiPack_ >= 0 && excluded) {
    const CHiiStringPack& uqi = (*currentPacks_)[static_cast<std::size_t>(uqiPack_)];
    if (token < uqi.strings.size() &&
        std::find(excludedCodes_.begin(), excludedCodes_.end(), uqi.strings[token]) != excludedCodes_.end())
      *excluded = TRUE;
  }
  return &pack.strings[token];
}

const CHiiVariablePack* CFormsDatabase::StoreOf(const CHiiFormSet& formSet) const {
  return hasFormSetGuid(formSet) ? formSet.FindVariable(formSet.ifr->formSet->guid) : nullptr;
}

bool CFormsDatabase::IsMapVariable(const CHiiVariablePack& store) const {
  return std::any_of(mapVariableNames_.begin(), mapVariableNames_.end(),
                     [&](const CVariableName& v) { return v.name == store.name && v.guid == store.guid; });
}

const CVariableName* CFormsDatabase::StoreQuestionsOf(const CHiiVariablePack& store) const {
  for (const auto& entry : storeQuestions_)
    if (entry.name == store.name && entry.guid == store.guid) return &entry;
  return nullptr;
}

HRESULT CFormsDatabase::CollectStoreQuestions() {
  for (const auto& formSet : formSets_) {
    const CHiiVariablePack* store = StoreOf(formSet);
    if (!store) continue;
    CVariableName entry{store->guid, store->name, {}};
    for (const auto& form : formSet.ifr->forms)
      forEachQuestion(form, [&](const ifr::Question& q) { entry.questionIds.push_back(q.questionId); });
    if (entry.questionIds.empty()) continue;
    // Tables that share a store share one list, so a test of any of its questions is seen.
    const auto known =
        std::find_if(storeQuestions_.begin(), storeQuestions_.end(),
                     [&](const CVariableName& v) { return v.name == store->name && v.guid == store->guid; });
    if (known != storeQuestions_.end())
      known->questionIds.insert(known->questionIds.end(), entry.questionIds.begin(), entry.questionIds.end());
    else
      storeQuestions_.push_back(std::move(entry));
  }
  return S_OK;
}

HRESULT CFormsDatabase::FilterConditions() {
  std::map<const CVariableName*, std::set<WORD>> storageBytesOf;
  for (auto& formSet : formSets_) {
    if (!hasFormSetGuid(formSet)) continue;
    const CHiiVariablePack* store = StoreOf(formSet);
    // With map variable names, only conditions on a named store can test a control byte.
    const bool untrustedStore = !mapVariableNames_.empty() && (!store || !IsMapVariable(*store));
    const std::set<WORD>* storageBytes = nullptr;
    if (const CVariableName* questions = store ? StoreQuestionsOf(*store) : nullptr) {
      // Tables sharing a store share its list too: the set is made once.
      const auto [known, fresh] = storageBytesOf.try_emplace(questions);
      if (fresh) known->second.insert(questions->questionIds.begin(), questions->questionIds.end());
      storageBytes = &known->second;
    }
    const auto removed = [&](const ifr::ValueTest& t) {
      return untrustedStore || (storageBytes && storageBytes->contains(t.questionId));
    };
    for (auto& form : formSet.ifr->forms) {
      forEachQuestion(form, [&](ifr::Question& q) {
        std::erase_if(q.greyOut, removed);
        std::erase_if(q.suppress, removed);
      });
    }
  }
  return S_OK;
}

const std::u16string* CFormsDatabase::TitleOf(const ifr::Form& form) {
  BOOL excluded = FALSE;
  const std::u16string* title = LookupString(form.title, &excluded);
  return excluded || !title || title->empty() ? nullptr : title;
}

HRESULT CFormsDatabase::CheckNesting() {
  // Keys and references of every form with a title, as BuildGroups takes
  // them: a form that BuildGroups then leaves out for want of items or
  // references still counts.
  std::vector<CFormEntry> titled;
  currentFormSet_ = -1;
  for (const auto& formSet : formSets_) {
    ++currentFormSet_;
    if (!formSet.ifr) continue;
    for (const auto& form : formSet.ifr->forms) {
      if (!TitleOf(form)) continue;
      CFormEntry& entry = titled.emplace_back();
      entry.key = form.key;
      entry.references = form.references;
    }
  }
  return FAILED(CFormHierarchy::Check(std::move(titled))) ? E_FAIL : S_OK;
}

std::uint64_t CFormsDatabase::FormModelsBuilt() { return formModelsBuilt.load(); }

HRESULT CFormsDatabase::BuildGroups() {
  ++formModelsBuilt;
  // Room for every question in the tables of attached items, so that they grow once.
  std::size_t questions = 0;
  for (const auto& formSet : formSets_) {
    if (!formSet.ifr) continue;
    for (const auto& form : formSet.ifr->forms)
      questions +=
          form.oneOfs.size() + form.numerics.size() + form.checkboxes.size() + form.orderedLists.size();
  }
  attachedByVariable_.reserve(questions);
  attachedAnyVariable_.reserve(questions);
  currentFormSet_ = -1;
  for (const auto& formSet : formSets_) {
    ++currentFormSet_;
    if (!formSet.ifr) continue;
    for (const auto& form : formSet.ifr->forms) {
      const HRESULT hr = BuildFormGroup(formSet, form);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

HRESULT CFormsDatabase::BuildFormGroup(const CHiiFormSet& formSet, const ifr::Form& form) {
  const std::u16string* title = TitleOf(form);
  if (!title) return S_OK;
  auto group = std::make_unique<CMFGroup>(*title);
  CFormItemBuilder builder(*this, formSet);
  LONG added = 0;
  const auto attach = [&](std::unique_ptr<CMFItem> item) {
    return item ? AttachItem(std::move(item), *group, &added) : S_OK;
  };
  for (const auto& q : form.oneOfs) {
    if (q.staticSuppress) continue;
    const HRESULT hr = attach(builder.BuildOneOf(q));
    if (FAILED(hr)) return hr;
  }
  // Of ordered lists sharing a question id, the first with the most options stands for all.
  std::unordered_map<WORD, std::size_t> chosen;
  for (std::size_t i = 0; i < form.orderedLists.size(); ++i) {
    const auto [it, fresh] = chosen.emplace(form.orderedLists[i].questionId, i);
    if (!fresh && form.orderedLists[i].options.size() > form.orderedLists[it->second].options.size())
      it->second = i;
  }
  for (std::size_t i = 0; i < form.orderedLists.size(); ++i) {
    if (chosen[form.orderedLists[i].questionId] != i) continue;
    if (auto subgroup = builder.BuildOrderedList(form.orderedLists[i]))
      group->AddSubgroup(std::move(subgroup));
  }
  for (const auto& q : form.numerics) {
    const HRESULT hr = attach(builder.BuildNumeric(q));
    if (FAILED(hr)) return hr;
  }
  for (const auto& q : form.checkboxes) {
    const HRESULT hr = attach(builder.BuildCheckbox(q));
    if (FAILED(hr)) return hr;
  }
  if (group->GetItemCount() == 0 && !group->HasSubgroups() && form.references.empty()) return S_OK;
  CFormEntry& entry = formEntries_.emplace_back();
  entry.groupInModel = group.get();
  formGroups_.insert(group.get());
  entry.group = std::move(group);
  entry.key = form.key;
  entry.references = form.references;
  return S_OK;
}

HRESULT CFormsDatabase::AttachItem(std::unique_ptr<CMFItem> item, CMFGroup& group, LONG* result) {
  if (!item || !result) return E_POINTER;
  const bool withVariable = item->GetVariable() != nullptr;
  const std::size_t byVariable = item->SameQuestionHash(true);
  const std::size_t anyVariable = item->SameQuestionHash(false);
  const auto& table = withVariable ? attachedByVariable_ : attachedAnyVariable_;
  const auto listed = table.find(withVariable ? byVariable : anyVariable);
  static const std::vector<AttachedItem> kNone;
  const auto& candidates = listed == table.end() ? kNone : listed->second;
  CMFItem* found = nullptr;
  // The group's own items first, then the groups of the forms made so far.
  for (const auto& c : candidates) {
    if (c.group == &group && c.item->IsSameQuestion(*item)) {
      found = c.item;
      break;
    }
  }
  for (std::size_t i = 0; !found && i < candidates.size(); ++i) {
    const AttachedItem& c = candidates[i];
    if (formGroups_.contains(c.group) && c.item->IsSameQuestion(*item)) found = c.item;
  }
  if (found) {
    *result = 0;
    return found->MergeChoices(*item);
  }
  const AttachedItem attached{&group, item.get()};
  attachedByVariable_[byVariable].push_back(attached);
  attachedAnyVariable_[anyVariable].push_back(attached);
  group.AddItem(std::move(item));
  *result = 1;
  return S_OK;
}

HRESULT CFormsDatabase::BuildHierarchy(CMFGroupList* groups) {
  if (!groups) return E_POINTER;
  if (FAILED(CFormHierarchy::Build(formEntries_, *groups))) return E_FAIL;
  return FAILED(groups->Prune()) ? E_FAIL : S_OK;
}

HRESULT CFormsDatabase::FlattenSingleGroup(CMFGroupList* groups) {
  if (!groups) return E_POINTER;
  if (groups->GetCount() != 1) return S_OK;
  CMFGroup* wrapper = groups->GetAt(0);
  if (wrapper->GetItemCount() != 0 || !wrapper->HasSubgroups()) return S_OK;
  std::unique_ptr<CMFGroupList> subgroups = wrapper->TakeSubgroups();
  groups->RemoveAt(0);  // the wrapper goes with its now empty subgroup list
  while (subgroups->GetCount() > 0) {
    std::unique_ptr<CMFGroup> group;
    subgroups->RemoveAt(0, &group);
    groups->Add(std::move(group));
  }
  return S_OK;
}
