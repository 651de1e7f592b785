#include "server/ini/StringFormat.h"

#include <algorithm>

#include "server/ini/IniText.h"

std::string CStringFormat::QuoteIfBlank(std::string_view value) const {
  if (value.find(' ') == std::string_view::npos || value.size() + 2 > maxLength_) return std::string(value);
  return "\"" + std::string(value) + "\"";
}

std::string CStringFormat::Strip(std::string_view value) {
  return std::string(IniText::Unquote(IniText::TrimBlanks(value)));
}

bool CStringFormat::FormatPrompt(std::string_view value, std::string& out) {
  const auto comma = value.find(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view text = IniText::TrimBlanks(value.substr(comma + 1));
  std::string prompt;
  if (IniText::Unquote(text).size() + 2 == text.size()) {
    prompt = text;
  } else {
    std::copy_if(text.begin(), text.end(), std::back_inserter(prompt), [](char c) { return c != ' '; });
  }
  prompt.resize(std::min(prompt.size(), PromptTextLimit));
  out = "$PROMPT$," + prompt;
  return true;
}
