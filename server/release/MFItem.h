#pragma once
// One setup question of the form model: where its value lives (variable,
// byte offset, width), its choices, and the variable locations that lock
// (grey out) or hide (suppress) it. Variables are owned by the forms
// database and outlive the model; the item owns its choices.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/Guid.h"
#include "platform/HResult.h"
#include "server/release/HiiVariablePack.h"
#include "server/release/MFChoiceList.h"

class CMFItem {
 public:
  virtual ~CMFItem() = default;

  const std::u16string& GetPrompt() const { return prompt_; }
  void SetPrompt(std::u16string prompt) { prompt_ = std::move(prompt); }
  const std::u16string& GetHelp() const { return help_; }
  void SetHelp(std::u16string help) { help_ = std::move(help); }
  // Null until the first choice is added.
  const CMFChoiceList* GetChoiceList() const { return choices_.get(); }
  // The first choice flagged as default, remembered once found; null without one.
  const CMFChoice* GetCurrentChoice() const;
  // The first choice flagged as default, else the first choice; null without choices.
  const CMFChoice* GetDefaultChoice() const;
  HRESULT AddChoice(CMFChoice choice);
  // Room for `count` more choices, for a builder that knows how many it adds.
  void ReserveChoices(std::size_t count);
  HRESULT MergeChoices(const CMFItem& other);

  BYTE GetWidth() const { return width_; }
  void SetWidth(BYTE width) { width_ = width; }
  WORD GetQuestionId() const { return questionId_; }
  void SetQuestionId(WORD id) { questionId_ = id; }
  const GUID& GetGuid() const { return guid_; }
  void SetGuid(const GUID& guid) { guid_ = guid; }
  const CHiiVariablePack* GetVariable() const { return variable_; }
  HRESULT SetVariable(const CHiiVariablePack* variable);

  LONG IsLockable() const { return lockVariable_ ? -1 : 0; }
  const CHiiVariablePack* GetLockVariable() const { return lockVariable_; }
  HRESULT SetLockVariable(const CHiiVariablePack* variable);
  WORD GetLockQuestionId() const { return lockQuestionId_; }
  void SetLockQuestionId(WORD id) { lockQuestionId_ = id; }
  WORD GetLockValue() const { return lockValue_; }
  void SetLockValue(WORD value) { lockValue_ = value; }
  BYTE GetLockWidth() const { return lockWidth_; }
  void SetLockWidth(BYTE width) { lockWidth_ = width; }

  LONG IsHideable() const { return hideVariable_ ? -1 : 0; }
  const CHiiVariablePack* GetHideVariable() const { return hideVariable_; }
  HRESULT SetHideVariable(const CHiiVariablePack* variable);
  WORD GetHideQuestionId() const { return hideQuestionId_; }
  void SetHideQuestionId(WORD id) { hideQuestionId_ = id; }
  WORD GetHideValue() const { return hideValue_; }
  void SetHideValue(WORD value) { hideValue_ = value; }
  BYTE GetHideWidth() const { return hideWidth_; }
  void SetHideWidth(BYTE width) { hideWidth_ = width; }

  // Fixed for every item built from a release.
  LONG IsAdvanced() const { return advanced_; }
  LONG IsHidden() const { return hidden_; }
  LONG IsLocked() const { return locked_; }
  WORD GetValueExtra() const { return valueExtra_; }
  WORD GetLockExtra() const { return lockExtra_; }
  WORD GetHideExtra() const { return hideExtra_; }
  WORD GetOffset() const { return offset_; }

  // Asked of the item already in the model, with a newly built one as other.
  BOOL IsSameQuestion(const CMFItem& other) const;
  // Equal for any two items IsSameQuestion may find the same, so that a
  // search looks only at items of the new one's hash. A question without a
  // variable matches one with any, so its search takes the hash without it.
  std::size_t SameQuestionHash(bool withVariable) const;

 private:
  std::u16string prompt_;
  std::u16string help_;
  std::unique_ptr<CMFChoiceList> choices_;
  std::size_t choicesToReserve_ = 0;
  // The position of the current choice once found (-1 before): an address
  // would not outlast a later added choice.
  mutable LONG currentChoice_ = -1;
  BYTE width_ = 0;
  WORD questionId_ = 0;
  GUID guid_{};
  const CHiiVariablePack* variable_ = nullptr;
  LONG locked_ = 0;
  LONG hidden_ = 0;
  LONG advanced_ = 1;
  WORD valueExtra_ = 0;
  WORD offset_ = 0;
  const CHiiVariablePack* lockVariable_ = nullptr;
  WORD lockQuestionId_ = 0;
  WORD lockValue_ = 0;
  BYTE lockWidth_ = 0;
  BYTE hideWidth_ = 0;
  const CHiiVariablePack* hideVariable_ = nullptr;
  WORD hideQuestionId_ = 0;
  WORD hideValue_ = 0;
  WORD lockExtra_ = 0;
  WORD hideExtra_ = 0;
};
