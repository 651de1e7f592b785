/*
 * Turns the parsed questions of one form set into model items, or into a subgroup for an ordered
 * list. Checkbox, one-of and numeric questions share BuildCommon, which settles prompt, help, GUID
 * and variable; each builder then adds its choices and sets the lock and hide conditions last.
 * Ordered lists build their items themselves and hand them to the target. Texts come from the
 * target by token, and an excluded text can drop a choice or the whole question.
 */
#include "server/release/FormItemBuilder.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "server/release/ChoiceCount.h"

namespace {
std::u16string decimal(std::uint32_t value) {
  // Ten digits hold the largest 32-bit value, 4294967295. They are filled from the end backwards,
  // and the do loop makes 0 come out as "0".
  char16_t digits[10];
  char16_t* first = std::end(digits);
  do {
    *--first = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  return std::u16string(first, std::end(digits));
}
}  // namespace

const GUID* CFormItemBuilder::FormSetGuid() const {
  if (!formSet_.ifr || !formSet_.ifr->formSet) return nullptr;
  return &formSet_.ifr->formSet->guid;
}

bool CFormItemBuilder::Text(WORD token, std::u16string& out) {
  BOOL excluded = FALSE;
  // An excluded token returns false and leaves out untouched; a missing string still succeeds,
  // with empty text.
  const std::u16string* text = target_.LookupString(token, &excluded);
  if (excluded) return false;
  out = text ? *text : std::u16string();
  return true;
}

void CFormItemBuilder::SetConditions(CMFItem& item, const ifr::Question& question,
                                     const CHiiVariablePack* variable) {
  // Only the first test of each list reaches the item; with an empty list those setters are not
  // called.
  if (!question.greyOut.empty()) {
    const ifr::ValueTest& test = question.greyOut.front();
    item.SetLockVariable(variable);
    item.SetLockQuestionId(test.questionId);
    item.SetLockValue(test.value);
    item.SetLockWidth(test.width);
  }
  if (!question.suppress.empty()) {
    const ifr::ValueTest& test = question.suppress.front();
    item.SetHideVariable(variable);
    item.SetHideQuestionId(test.questionId);
    item.SetHideValue(test.value);
    item.SetHideWidth(test.width);
  }
}

std::unique_ptr<CMFItem> CFormItemBuilder::BuildCommon(const ifr::Question& question,
                                                       const char16_t* promptPrefix) {
  const GUID* guid = FormSetGuid();
  if (!guid) return nullptr;
  auto item = std::make_unique<CMFItem>();
  std::u16string prompt, help;
  if (!Text(question.prompt, prompt)) return nullptr;
  item->SetPrompt(promptPrefix + prompt);
  // Unlike an excluded prompt, an excluded help text does not drop the question.
  if (Text(question.help, help)) item->SetHelp(std::move(help));
  item->SetQuestionId(question.questionId);
  item->SetWidth(question.width);
  item->SetGuid(*guid);
  if (*guid == kDroppedGuid) return nullptr;
  if (const CHiiVariablePack* variable = formSet_.FindVariable(*guid)) item->SetVariable(variable);
  return item;
}

std::unique_ptr<CMFItem> CFormItemBuilder::BuildCheckbox(const ifr::Question& question) {
  auto item = BuildCommon(question, u"[CHECKBOX] ");
  if (!item) return nullptr;
  item->AddChoice(CMFChoice(u"CHECKED", 1, question.flags));
  // Flipping bit 0 gives it to exactly one of the two choices: flags 0 leave CHECKED with 0 and
  // UNCHECKED with 1.
  item->AddChoice(CMFChoice(u"UNCHECKED", 0, static_cast<BYTE>(question.flags ^ 1)));
  SetConditions(*item, question, item->GetVariable());
  return item;
}

std::unique_ptr<CMFItem> CFormItemBuilder::BuildOneOf(const ifr::Question& question) {
  auto item = BuildCommon(question, u"");
  if (!item) return nullptr;
  item->ReserveChoices(question.options.size());
  for (const ifr::Option& option : question.options) {
    std::u16string text;
    if (Text(option.token, text)) item->AddChoice(CMFChoice(std::move(text), option.value, option.flags));
  }
  if (!item->GetChoiceList()) return nullptr;
  SetConditions(*item, question, item->GetVariable());
  return item;
}

std::unique_ptr<CMFItem> CFormItemBuilder::BuildNumeric(const ifr::Question& question) {
  auto item = BuildCommon(question, u"");
  if (!item) return nullptr;
  const std::vector<WORD> values = choice_count::numericValues(question);
  if (values.empty()) return nullptr;
  item->ReserveChoices(values.size());
  for (const WORD v : values) {
    // Bit 0 is added to the value equal to the default; the question's own flags stay on every
    // choice.
    const BYTE flags = static_cast<BYTE>(question.flags | (v == question.defaultValue ? 1 : 0));
    item->AddChoice(CMFChoice(decimal(v), v, flags));
  }
  SetConditions(*item, question, item->GetVariable());
  return item;
}

std::unique_ptr<CMFGroup> CFormItemBuilder::BuildOrderedList(const ifr::Question& question) {
  const GUID* guid = FormSetGuid();
  if (!guid) return nullptr;
  const CHiiVariablePack* store = formSet_.FindVariable(*guid);
  auto group = std::make_unique<CMFGroup>();
  std::u16string name;
  if (!Text(question.prompt, name)) return nullptr;
  group->SetOrderedList(1);
  group->SetName(name);
  // One item per position, limited by both width and option count: width 3 with five options gives
  // three items, each offering all options whose text is not excluded.
  const std::uint64_t positions = choice_count::orderedListPositions(question);
  if (positions < 1 || *guid == kDroppedGuid) return nullptr;
  for (std::size_t e = 0; e < positions; ++e) {
    auto item = std::make_unique<CMFItem>();
    item->SetPrompt(name + u" " + decimal(static_cast<std::uint32_t>(e + 1)));
    item->SetGuid(*guid);
    if (store) item->SetVariable(store);
    // Each position is one byte wide and takes the next question id: a question 0x20 with three
    // positions uses 0x20, 0x21 and 0x22.
    item->SetQuestionId(static_cast<WORD>(question.questionId + e));
    item->SetWidth(1);
    for (std::size_t i = 0; i < question.options.size(); ++i) {
      const ifr::Option& option = question.options[i];
      std::u16string text;
      if (!Text(option.token, text)) continue;
      // Bit 0 is added to the option whose index equals the position, so the second item gets it
      // on the second option, if that one is not excluded.
      item->AddChoice(
          CMFChoice(std::move(text), option.value, static_cast<BYTE>(option.flags | (i == e ? 1 : 0))));
    }
    // A position left without choices (all options excluded) is not offered.
    if (!item->GetChoiceList()) continue;
    SetConditions(*item, question, store);
    LONG added = 0;
    // The item is moved away here, so its conditions must be set before. A failure gives up the
    // whole group, not just this position.
    if (FAILED(target_.AttachItem(std::move(item), *group, &added))) return nullptr;
  }
  return group;
}
