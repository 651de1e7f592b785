#include "server/release/MFItem.h"

const CMFChoice* CMFItem::GetCurrentChoice() const {
  if (currentChoice_ || !choices_) return currentChoice_;
  for (LONG i = 0; i < choices_->GetCount(); ++i) {
    if (choices_->GetAt(i)->IsDefault()) {
      currentChoice_ = choices_->GetAt(i);
      break;
    }
  }
  return currentChoice_;
}

const CMFChoice* CMFItem::GetDefaultChoice() const {
  if (!choices_) return nullptr;
  for (LONG i = 0; i < choices_->GetCount(); ++i)
    if (choices_->GetAt(i)->IsDefault()) return choices_->GetAt(i);
  return choices_->GetAt(0);
}

HRESULT CMFItem::AddChoice(const CMFChoice& choice) {
  if (!choices_) choices_ = std::make_unique<CMFChoiceList>();
  choices_->Add(&choice);
  return S_OK;
}

HRESULT CMFItem::MergeChoices(const CMFItem& other) {
  if (!other.choices_) return S_OK;
  if (!choices_) choices_ = std::make_unique<CMFChoiceList>();
  choices_->Merge(other.choices_.get());
  return S_OK;
}

HRESULT CMFItem::SetVariable(const CHiiVariablePack* variable) {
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
  return !theirs || CHiiVariablePack::IsSame(ours, theirs);
}
}  // namespace

BOOL CMFItem::IsSameQuestion(const CMFItem& other) const {
  const bool same =
      prompt_ == other.prompt_ && questionId_ == other.questionId_ && valueExtra_ == other.valueExtra_ &&
      guid_ == other.guid_ && hideExtra_ == other.hideExtra_ && hideQuestionId_ == other.hideQuestionId_ &&
      hideValue_ == other.hideValue_ && sameWhenSet(hideVariable_, other.hideVariable_) &&
      hideWidth_ == other.hideWidth_ && lockExtra_ == other.lockExtra_ && lockQuestionId_ == other.lockQuestionId_ &&
      lockValue_ == other.lockValue_ && sameWhenSet(lockVariable_, other.lockVariable_) &&
      lockWidth_ == other.lockWidth_ && offset_ == other.offset_ && sameWhenSet(variable_, other.variable_) &&
      width_ == other.width_ && advanced_ == other.advanced_ && IsLockable() == other.IsLockable() &&
      IsHideable() == other.IsHideable() && !(choices_ && choices_->Differs(other.choices_.get()));
  return same ? TRUE : FALSE;
}
