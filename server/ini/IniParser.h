#pragma once
// The INI file reader and writer core: reads a file into the process-wide
// in-memory file (IniParserState), and gets, sets and removes values by section
// and key. Every operation answers true for success and reports a status code
// (IniStatus) through its out pointer, which may be null; nothing is thrown.
// Strings and paths are 8-bit (Windows-1252) text; a null string reads as empty.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "server/ini/IniParserState.h"
#include "server/ini/IniStatus.h"

class CIniParser {
 public:
  CIniParser(const CIniParser&) = delete;
  CIniParser& operator=(const CIniParser&) = delete;

  // Writes a file that holds only the opening comment block, replacing any file there.
  virtual bool CreateIniFile(const char* path) = 0;
  // Turns an invalid line into a comment that fits a buffer of bufferSize bytes.
  virtual bool CommentOutLine(std::string& lineText, std::size_t bufferSize) = 0;

  // Replaces the in-memory file by the file's lines.
  bool ReadIniFile(const char* path, int* status);
  // Replaces the in-memory file by the lines of `bytes`, as if they were read
  // from `path` (which becomes the default target of a write).
  bool ReadIniText(const char* path, std::span<const std::uint8_t> bytes, int* status);
  // The value, trimmed of blanks and of one pair of double quotes, cut to
  // size - 1 characters. A missing section or key still succeeds, with the
  // default (or nothing) in the buffer and status 3 or 2.
  bool GetString(const char* section, const char* key, char* buffer, std::size_t size, int* status,
                 const char* defaultValue);
  // Replaces the value of the key, or adds the key at the end of its section,
  // or adds the section with the key at the end of the file.
  bool SetString(const char* section, const char* key, const char* value, int* status);
  bool RemoveKey(const char* section, const char* key, int* status);

 protected:
  CIniParser();
  // Not virtual: parser objects are never deleted through this base.
  ~CIniParser();

  static IniParserState& State() { return IniParserState::Instance(); }
  bool FindSection(std::string_view name, CIniSection** section, int& status);
  static bool Fail(int& status, int code) {
    status = code;
    return false;
  }

  // Runs an operation with the status started at 1; the out-of-memory flag
  // and an allocation failure answer status -2.
  template <typename Operation>
  static bool Guarded(int* status, Operation operation) {
    int ignored = 0;
    int& out = status ? *status : ignored;
    out = IniStatus::Done;
    IniParserState& state = State();
    if (state.outOfMemory) {
      out = IniStatus::NoMemory;
      return false;
    }
    try {
      return operation(out);
    } catch (const std::bad_alloc&) {
      state.outOfMemory = true;
      out = IniStatus::NoMemory;
    } catch (const std::exception&) {
      out = IniStatus::NoMemory;
    }
    return false;
  }

 private:
  bool readText(const std::string& path, std::span<const std::uint8_t> bytes, int& status);
  bool addPiece(std::string piece, CIniSection*& current, int& status);
  bool addRawLine(std::string text, int& status);
  bool addSection(std::string_view name, CIniSection*& added, int& status);
  enum class KeyPlace { EndOfFile, EndOfSection };
  bool addKey(CIniSection& section, std::string_view key, std::string_view value, KeyPlace place,
              int& status);
  // Links a key line just before the next section's line, or at the end of the file.
  bool insertAfterSection(const CIniSection& section, CIniLine* line);
};
