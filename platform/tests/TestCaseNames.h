#pragma once
// Names for table-driven test cases, from each case's `what` text.

#include <string>

// gtest names allow letters, digits and underscores: spaces become underscores.
struct CaseNameFromWhat {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    std::string name = info.param.what;
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    return name;
  }
};
