#pragma once
// Builds the form model's items (checkbox, one-of, numeric) and ordered-list
// subgroups from the questions of one form set. Each answers null when the
// question is left out: excluded prompt, reserved GUID, no usable choice.

#include <memory>

#include "server/release/FormItemTarget.h"
#include "server/release/HiiFormSet.h"
#include "server/release/IfrRecords.h"
#include "server/release/MFGroup.h"

class CFormItemBuilder {
 public:
  // Questions of this form set never reach the model.
  static constexpr GUID kDroppedGuid = makeGuid("64714862-6E3B-42BC-9EC6-D7D42558B7B1");

  CFormItemBuilder(IFormItemTarget& target, const CHiiFormSet& formSet)
      : target_(target), formSet_(formSet) {}

  std::unique_ptr<CMFItem> BuildCheckbox(const ifr::Question& question);
  std::unique_ptr<CMFItem> BuildOneOf(const ifr::Question& question);
  std::unique_ptr<CMFItem> BuildNumeric(const ifr::Question& question);
  std::unique_ptr<CMFGroup> BuildOrderedList(const ifr::Question& question);

 private:
  std::unique_ptr<CMFItem> BuildCommon(const ifr::Question& question, const char16_t* promptPrefix);
  // The text of a token, or null when it is excluded; a missing string reads as empty.
  bool Text(WORD token, std::u16string& out);
  void SetConditions(CMFItem& item, const ifr::Question& question, const CHiiVariablePack* variable);
  const GUID* FormSetGuid() const;

  IFormItemTarget& target_;
  const CHiiFormSet& formSet_;
};
