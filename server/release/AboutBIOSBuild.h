#pragma once
// The legacy map file's build identity: texts, build date and BIOS ID.

#include <array>
#include <string>
#include <vector>

#include "server/release/SectionBase.h"

class CAboutBIOSBuild : public CSectionBase {
 public:
  struct Entry {
    std::u16string first, second, third;
  };

  HRESULT Read(ByteCursor& in) override;

  const std::array<WORD, 4>& GetWords() const { return words_; }
  const std::u16string& GetText1() const { return text1_; }
  // "5 Aug 2007" when the file's text was of the form YYMMDDxxxx.
  const std::u16string& GetBuildDate() const { return buildDate_; }
  const std::u16string& GetBiosVersion() const { return biosVersion_; }
  const std::u16string& GetBiosId() const { return biosId_; }
  const std::u16string& GetText5() const { return text5_; }
  DWORD GetValueA() const { return valueA_; }
  DWORD GetValueB() const { return valueB_; }
  const std::vector<Entry>& GetEntries() const { return entries_; }

  // A ten-character YYMMDD... date as "D Mon YYYY"; other texts stay as they are.
  static std::u16string ReformatBuildDate(const std::u16string& text);

 private:
  std::array<WORD, 4> words_{};
  std::u16string text1_, buildDate_, biosVersion_, biosId_, text5_;
  DWORD valueA_ = 0, valueB_ = 0;
  std::vector<Entry> entries_;
};
