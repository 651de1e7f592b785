#pragma once
// The legacy map file's string table: 16-bit offsets, then the strings.

#include <memory>
#include <string>
#include <vector>

#include "server/release/SectionBase.h"

class CBIOSStringUs : public CSectionBase {
 public:
  HRESULT Read(ByteCursor& in) override;
  // The file the table lives in; kept by the section for later lookups.
  void SetFile(std::shared_ptr<const std::vector<std::uint8_t>> file) { file_ = std::move(file); }

  // The cleaned-up text of string `index`: S_OK, S_FALSE when it is empty (and
  // for index 0xFFFF), E_FAIL when the table or the string cannot be read.
  HRESULT GetString(WORD index, std::u16string* out) const;

  // Fractions written with their own characters become decimals; drive
  // labels lose what follows " :".
  static std::u16string CleanUp(const std::string& bytes);

 private:
  DWORD values_[6]{};
  std::string text4_, text2_;
  WORD word_ = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> file_;
  std::size_t tableStart_ = 0;
  bool hasTable_ = false;
};
