#pragma once
// The in-memory INI file that every parser object shares: one INI file is
// handled at a time in the process. The first parser object starts it empty
// and the last one clears it again.

#include <string>

#include "server/ini/IniLine.h"
#include "server/ini/IniSection.h"
#include "server/ini/LinkedList.h"

class IniParserState {
 public:
  static IniParserState& Instance();

  int parserCount = 0;
  bool outOfMemory = false;  // once set, every operation answers "no memory" until the last parser goes
  std::string filePath;      // the last file read; the default target of a write
  CLinkedList<CIniSection> sections{"Parser"};
  CLinkedList<CIniLine> lines{"Parser"};

  // Deletes every line and section record and forgets the file path.
  void Clear();
  // Clear, and the out-of-memory flag is dropped: the next parser starts afresh.
  void Reset();

 private:
  IniParserState() = default;
  ~IniParserState() { Clear(); }
};
