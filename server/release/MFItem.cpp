/*
 * Manages a question's choices and the variables it refers to, and decides whether two items are
 * the same question. Choices are created on demand and can be merged from another item.
 * IsSameQuestion makes the exact comparison, while SameQuestionHash narrows a search beforehand,
 * so the two must change together.
 */
#include "server/release/MFItem.h"

#include <cstdint>
#include <functional>

const CMFChoice* CMFItem::GetCurrentChoice() const {
  if (!choices_) return nullptr;
  // A remembered position skips the loop. It stays right because choices are only appended, never
  // removed or reordered.
  for (LONG i = 0; currentChoice_ < 0 && i < choices_->GetCount(); ++i)
    if (choices_->GetAt(i)->IsDefault()) currentChoice_ = i;
  return currentChoice_ < 0 ? nullptr : choices_->GetAt(currentChoice_);
}

const CMFChoice* CMFItem::GetDefaultChoice() const {
  if (!choices_) return nullptr;
  for (LONG i = 0; i < choices_->GetCount(); ++i)
    if (choices_->GetAt(i)->IsDefault()) return choices_->GetAt(i);
  return choices_->GetAt(0);
}

HRESULT CMFItem::AddChoice(CMFChoice choice) {
  if (!choices_) {
    choices_ = std::make_unique<CMFChoiceList>();
    // Uses the count left by an earlier ReserveChoices; 0 reserves nothing.
    choices_->Reserve(choicesToReserve_);
  }
  choices_->Add(std::move(choice));
  return S_OK;
}

// Before the first choice exists, a second call replaces the waiting count instead of adding to
// it.
void CMFItem::ReserveChoices(std::size_t count) {
  // The list itself is made only with its first choice.
  if (choices_)
    choices_->Reserve(count);
  else
    choicesToReserve_ = count;
}

HRESULT CMFItem::MergeChoices(const CMFItem& other) {
  if (!other.choices_) return S_OK;
  if (!choices_) choices_ = std::make_unique<CMFChoiceList>();
  choices_->Merge(other.choices_.get());
  return S_OK;
}

HRESULT CMFItem::SetVariable(const CHiiVariablePack* variable) {
  // Null is refused and the earlier variable stays, so a variable once set cannot be cleared
  // through here.
  if (!variable) return E_POINTER;
  variable_ = variable;
  return S_OK;
}

HRESULT CMFItem::SetLockVariable(const CHiiVariablePack* variable) {
  if (!variable) return E_POINTER;
  lockVariable_ = variable;
  return S_OK;
}

HRESULT CMFItem::SetHideVariable(const CHiiVariablePack* variable) {
  if (!variable) return E_POINTER;
  hideVariable_ = variable;
  return S_OK;
}

namespace {
// The other item's variable, when it has one, must be the same as ours.
bool sameWhenSet(const CHiiVariablePack* ours, const CHiiVariablePack* theirs) {
  // Not symmetric: a missing variable on their side matches any of ours, but a missing one on our
  // side matches only a missing one.
  return !theirs || CHiiVariablePack::IsSame(ours, theirs);
}

class Hash {
 public:
  template <typename T>
  Hash& add(const T& value) {
    // The multiplication makes the result depend on the order of the fields, so items must be
    // hashed in one fixed order.
    value_ = (value_ ^ std::hash<T>()(value)) * 0x100000001B3ull;
    return *this;
  }
  Hash& add(const GUID& guid) {
    add(guid.Data1).add(guid.Data2).add(guid.Data3);
    for (const BYTE byte : guid.Data4) add(byte);
    return *this;
  }
  // Equal for variables IsSame takes as one: the record itself, or its head
  // and name when it carries no contents.
  Hash& add(const CHiiVariablePack* variable) {
    if (!variable) return add(0);
    // The cast selects the template overload; passing the pointer itself would call this function
    // again without end.
    if (!variable->contents.empty()) return add(reinterpret_cast<std::uintptr_t>(variable));
    return add(variable->name)
        .add(variable->length)
        .add(variable->type)
        .add(variable->guid)
        .add(variable->variableId)
        .add(variable->nameLength);
  }
  std::size_t value() const { return static_cast<std::size_t>(value_); }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325ull;
};
}  // namespace

BOOL CMFItem::IsSameQuestion(const CMFItem& other) const {
  // Help texts are not compared, and choice lists may differ as long as no shared text has two
  // values. Comparing IsLockable and IsHideable makes the lock and hide variables either both set
  // or both missing, which leaves the one-sided match to variable_ alone.
  const bool same =
      prompt_ == other.prompt_ && questionId_ == other.questionId_ && valueExtra_ == other.valueExtra_ &&
      guid_ == other.guid_ && hideExtra_ == other.hideExtra_ && hideQuestionId_ == other.hideQuestionId_ &&
      hideValue_ == other.hideValue_ && sameWhenSet(hideVariable_, other.hideVariable_) &&
      hideWidth_ == other.hideWidth_ && lockExtra_ == other.lockExtra_ &&
      lockQuestionId_ == other.lockQuestionId_ && lockValue_ == other.lockValue_ &&
      sameWhenSet(lockVariable_, other.lockVariable_) && lockWidth_ == other.lockWidth_ &&
      offset_ == other.offset_ && sameWhenSet(variable_, other.variable_) && width_ == other.width_ &&
      advanced_ == other.advanced_ && IsLockable() == other.IsLockable() &&
      IsHideable() == other.IsHideable() && !(choices_ && choices_->Differs(other.choices_.get()));
  return same ? TRUE : FALSE;
}

// Only fields that IsSameQuestion requires to agree may be added, or matching items would get
// different hashes. Choices stay out because matching items can list different ones.
std::size_t CMFItem::SameQuestionHash(bool withVariable) const {
  Hash hash;
  hash.add(prompt_).add(questionId_).add(guid_).add(width_).add(offset_).add(valueExtra_);
  hash.add(lockVariable_).add(lockQuestionId_).add(lockValue_).add(lockWidth_).add(lockExtra_);
  hash.add(hideVariable_).add(hideQuestionId_).add(hideValue_).add(hideWidth_).add(hideExtra_);
  // For a new item without a variable, both sides must be hashed with false, since it can match a
  // listed item that has one.
  if (withVariable) hash.add(variable_);
  return hash.value();
}
