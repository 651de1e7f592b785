#pragma once
// One line of the in-memory INI file: a section line, a key line or a raw line
// (comments, blank lines and commented-out invalid lines, kept as read with
// their line end). Section and key lines point at records that the section
// list owns; a raw line owns its text.

#include <cstddef>
#include <string>

#include "server/ini/IniKey.h"
#include "server/ini/IniSection.h"

class CIniLine {
 public:
  enum Kind { Section = 1, Key = 2, Raw = 3 };

  static CIniLine* NewSection(CIniSection* section);
  static CIniLine* NewKey(CIniKey* key);
  static CIniLine* NewRaw(std::string text);

  Kind GetKind() const { return kind_; }
  CIniSection* GetSection() const { return section_; }
  CIniKey* GetKey() const { return key_; }
  const std::string& RawText() const { return raw_; }
  bool EndsWithLineEnd() const;

  // Appends the line as it goes into the file, with CR LF line ends; false
  // when a section or key line has lost its record.
  bool AppendTo(std::string& out) const;

 private:
  CIniLine(Kind kind, CIniSection* section, CIniKey* key, std::string raw)
      : kind_(kind), section_(section), key_(key), raw_(std::move(raw)) {}

  Kind kind_;
  CIniSection* section_;
  CIniKey* key_;
  std::string raw_;
};
