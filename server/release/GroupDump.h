#pragma once
// Diagnostic text dump of a form model ("GRPDUMP.TXT" by default); nothing in
// the product calls it.

#include <filesystem>
#include <string>

#include "platform/HResult.h"
#include "server/release/MFGroup.h"

class CGroupDump {
 public:
  // E_POINTER for a null list, E_FAIL when the file cannot be written
  // (replaceFile, platform/files/FileReplacement.h).
  static HRESULT Write(const CMFGroupList* groups, const std::filesystem::path& file = "GRPDUMP.TXT");

 private:
  CGroupDump() = default;
  void Line(const std::string& indent, const std::string& text);
  void Group(const CMFGroup& group, const std::string& indent, int index, bool subgroup);
  void Item(const CMFItem& item, const std::string& indent, int index);

  std::string text_;
};
