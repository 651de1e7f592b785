#pragma once
// The legacy map file's setup engine templates.

#include <vector>

#include "server/release/SectionBase.h"

class CSetupEngTemplate : public CSectionBase {
 public:
  struct Entry {  // 36 bytes in the file
    DWORD a = 0;
    WORD b[4]{};
    DWORD c[6]{};
  };
  struct Template {
    DWORD id = 0;
    std::vector<Entry> entries;
    DWORD trailer = 0;
  };

  HRESULT Read(ByteCursor& in) override;
  const std::vector<Template>& GetTemplates() const { return templates_; }

 private:
  std::vector<Template> templates_;
};
