#pragma once
// One key of a section: the key text as written and its value.

#include <string>

struct CIniKey {
  std::string key;
  std::string value;
};
