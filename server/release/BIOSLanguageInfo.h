#pragma once
// The legacy map file's languages, each with its list of texts.

#include <string>
#include <vector>

#include "server/release/SectionBase.h"

class CBIOSLanguageInfo : public CSectionBase {
 public:
  struct Language {
    std::u16string name;
    std::vector<std::u16string> texts;
  };

  HRESULT Read(ByteCursor& in) override;
  const std::vector<Language>& GetLanguages() const { return languages_; }

 private:
  std::vector<Language> languages_;
};
