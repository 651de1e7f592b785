#pragma once
// One choice of a setup question: its text, stored value and flags
// (bit 0 marks the default choice; the other bits are the firmware's flags).

#include <string>

#include "platform/Types.h"

class CMFChoice {
 public:
  CMFChoice() = default;
  CMFChoice(std::u16string text, WORD value, BYTE flags)
      : text_(std::move(text)), value_(value), flags_(flags) {}

  const std::u16string& GetText() const { return text_; }
  void SetText(std::u16string text) { text_ = std::move(text); }
  WORD GetValue() const { return value_; }
  void SetValue(WORD value) { value_ = value; }
  BYTE GetFlags() const { return flags_; }
  void SetFlags(BYTE flags) { flags_ = flags; }
  BOOL IsDefault() const { return (flags_ & 1) ? TRUE : FALSE; }

 private:
  std::u16string text_;
  WORD value_ = 0;
  BYTE flags_ = 0;
};
