#pragma once
// Shapes values for the settings INI file: quotes around values with blanks,
// stripping of blanks and quotes, and the "$PROMPT$," form of a question.

#include <cstddef>
#include <string>
#include <string_view>

class CStringFormat {
 public:
  // The longest prompt text kept; the work buffer of the format is one more.
  static constexpr std::size_t PromptTextLimit = 200;

  explicit CStringFormat(std::size_t maxLength) : maxLength_(maxLength) {}

  // Puts double quotes around a value that contains a blank, when the two
  // quotes still fit within the maximum length; other values stay as they are.
  std::string QuoteIfBlank(std::string_view value) const;
  // Drops the surrounding blanks, then one pair of surrounding double quotes.
  static std::string Strip(std::string_view value);
  // "$PROMPT$," followed by the text after the value's first ",": quoted text
  // keeps its quotes and inner blanks, unquoted text loses every blank. False
  // when the value has no ",".
  static bool FormatPrompt(std::string_view value, std::string& out);

 private:
  std::size_t maxLength_;
};
