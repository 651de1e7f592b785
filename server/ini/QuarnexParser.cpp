#include "server/ini/QuarnexParser.h"

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>

#include "platform/files/FileFailure.h"
#include "server/ini/IniFileSystem.h"
#include "server/ini/IniHeader.h"
#include "server/ini/IniLimits.h"
#include "server/ini/IniText.h"

namespace {
constexpr std::string_view kPromptForm = "$PROMPT$,";

CQuarnexParser::FreeSpaceQuery& freeSpaceQuery() {
  static CQuarnexParser::FreeSpaceQuery query;
  return query;
}

bool queryFreeSpace(std::string_view folder, ULONGLONG& bytes) {
  const auto& query = freeSpaceQuery();
  return query ? query(folder, bytes) : IniFileSystem::FreeBytesAvailable(folder, bytes);
}

bool hasPromptForm(std::string_view value) {
  return IniText::Contains(IniText::UpperCase(value), kPromptForm);
}

bool hasPromptMarker(std::string_view value) {
  const std::string upper = IniText::UpperCase(value);
  return IniText::Contains(upper, "$PROMPT") || IniText::Contains(upper, "PROMPT$");
}

bool parseBoolWord(std::string_view text, bool& value) {
  const std::string word = IniText::UpperCase(text);
  if (word == "TRUE" || word == "T" || word == "1" || word == "-1") {
    value = true;
  } else if (word == "FALSE" || word == "F" || word == "0") {
    value = false;
  } else {
    return false;
  }
  return true;
}

bool missing(int status) { return status == IniStatus::KeyMissing || status == IniStatus::SectionMissing; }

std::string_view pathOrLastRead(const char* path, const std::string& lastRead) {
  return path ? std::string_view(path) : std::string_view(lastRead);
}

// Optional sign and decimal digits after leading blanks, up to the first
// other character; false when no digit comes or the number does not fit.
bool parseDecimal(std::string_view text, LONG& value) {
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos) return false;
  const bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  LONGLONG number = 0;
  std::size_t digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
    number = number * 10 + (text[at] - '0');
    if (number > LONGLONG{0x80000000}) return false;
  }
  if (digits == 0) return false;
  number = negative ? -number : number;
  if (number > LONGLONG{0x7FFFFFFF}) return false;
  value = static_cast<LONG>(number);
  return true;
}
}  // namespace

bool CQuarnexParser::CreateIniFile(const char* path) {
  return IniFileSystem::WriteWholeFile(IniText::View(path), IniHeader::Text()) ==
         IniFileSystem::WriteResult::Ok;
}

bool CQuarnexParser::CommentOutLine(std::string& lineText, std::size_t bufferSize) {
  if (bufferSize < 2) return false;
  const bool hasLineEnd = lineText.ends_with('\n');
  if (hasLineEnd) lineText.pop_back();
  const std::size_t room = bufferSize - 2 - (hasLineEnd ? 1 : 0);
  if (lineText.size() > room) lineText.resize(room);
  lineText.insert(lineText.begin(), ';');
  if (hasLineEnd) lineText.push_back('\n');
  return true;
}

bool CQuarnexParser::OpenIniFile(const char* path, int* status) {
  return Guarded(status, [&](int& st) {
    if (IniFileSystem::FileNamePart(IniText::View(path)).empty()) return Fail(st, IniStatus::NoFileName);
    return createAndRead(path, st);
  });
}

bool CQuarnexParser::OpenOrCreateIniFile(const char* path, bool create, int* status) {
  return Guarded(status, [&](int& st) {
    const std::string_view pathText = IniText::View(path);
    if (IniFileSystem::FileNamePart(pathText).empty()) return Fail(st, IniStatus::NoFileName);
    if (IniFileSystem::PathExists(pathText)) return ReadIniFile(path, &st);
    if (!create) return Fail(st, IniStatus::NoFileName);
    return createAndRead(path, st);
  });
}

bool CQuarnexParser::createAndRead(const char* path, int& status) {
  const std::string_view pathText = IniText::View(path);
  if (!IniFileSystem::FolderExists(IniFileSystem::FolderPart(pathText))) {
    noteFileFailure(IniFileSystem::NativePath(pathText).string(), ENOENT);
    return Fail(status, IniStatus::FolderMissing);
  }
  // The file itself is left alone until the save replaces it, so that a
  // save that fails keeps the file that was there.
  if (!IniFileSystem::CanCreateFile(pathText)) return Fail(status, IniStatus::CannotOpenFile);
  const std::string header = IniHeader::Text();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(header.data());
  return ReadIniText(path, std::span(bytes, header.size()), &status);
}

bool CQuarnexParser::GetStringValue(const char* section, const char* key, char* buffer, std::size_t size,
                                    int* status, const char* defaultValue) {
  return Guarded(status, [&](int& st) {
    if (!GetString(section, key, buffer, size, &st, defaultValue)) return false;
    if (missing(st) || size == 0) return true;
    if (hasPromptForm(buffer)) return Fail(st, IniStatus::NotAcceptable);
    if (hasPromptMarker(buffer)) st = IniStatus::PromptMalformed;
    return true;
  });
}

bool CQuarnexParser::GetPromptValue(const char* section, const char* key, char* buffer, std::size_t size,
                                    int* status, const char* defaultValue) {
  return Guarded(status, [&](int& st) {
    if (!GetString(section, key, buffer, size, &st, defaultValue)) return false;
    if (missing(st)) return false;
    const std::string value(size > 0 ? buffer : "");
    if (hasPromptForm(value)) {
      std::string_view prompt = std::string_view(value).substr(value.find(',') + 1);
      prompt = IniText::Unquote(IniText::TrimBlanks(prompt));
      IniText::CopyToBuffer(prompt.empty() ? IniText::View(defaultValue) : prompt, buffer, size);
      st = IniStatus::Done;
      return true;
    }
    if (hasPromptMarker(value)) {
      IniText::CopyToBuffer(IniText::View(defaultValue), buffer, size);
      st = IniStatus::PromptMalformed;
      return true;
    }
    st = IniStatus::NotPrompt;
    return false;
  });
}

template <typename T, typename Convert>
bool CQuarnexParser::getConverted(const char* section, const char* key, ValueReader reader, T* value,
                                  int* status, Convert convert) {
  return Guarded(status, [&](int& st) {
    char text[IniLimits::NumberBuffer];
    if (!value) return Fail(st, IniStatus::NoMemory);
    if (!(this->*reader)(section, key, text, sizeof text, &st, nullptr)) return false;
    if (missing(st)) return true;
    T converted{};
    if (!convert(std::string_view(text), converted)) return Fail(st, IniStatus::NotAcceptable);
    st = IniStatus::Done;
    *value = converted;
    return true;
  });
}

bool CQuarnexParser::GetIntValue(const char* section, const char* key, LONG* value, int* status) {
  return getConverted(section, key, &CIniParser::GetString, value, status, parseDecimal);
}

bool CQuarnexParser::GetBoolValue(const char* section, const char* key, bool* value, int* status) {
  return getConverted(section, key, &CQuarnexParser::GetStringValue, value, status, parseBoolWord);
}

bool CQuarnexParser::SetStringValue(const char* section, const char* key, const char* value, int* status) {
  return SetString(section, key, value, status);
}

bool CQuarnexParser::SetIntValue(const char* section, const char* key, LONG value, int* status) {
  return Guarded(status,
                 [&](int& st) { return SetString(section, key, std::to_string(value).c_str(), &st); });
}

bool CQuarnexParser::SetBoolValue(const char* section, const char* key, bool value, int* status) {
  return SetString(section, key, value ? "TRUE" : "FALSE", status);
}

bool CQuarnexParser::composeFile(std::string& text, int& status) {
  CLinkedList<CIniLine>& lines = State().lines;
  if (!lines.IsValid()) return Fail(status, IniStatus::ListFailure);
  text.clear();
  bool atLineStart = true;
  CIniLine* line = nullptr;
  for (bool more = lines.First(&line); more; more = lines.Next(&line)) {
    if (!line) return Fail(status, IniStatus::NoMemory);
    // A raw piece without its line end (the head of an over-long line, or the
    // last line of a file) must not swallow the section or key line after it.
    if (!atLineStart && line->GetKind() != CIniLine::Raw) text.append("\r\n");
    if (!line->AppendTo(text)) return Fail(status, IniStatus::ListFailure);
    atLineStart = line->EndsWithLineEnd();
  }
  return true;
}

bool CQuarnexParser::NeededBytes(ULONGLONG* bytes, int* status) {
  return Guarded(status, [&](int& st) {
    std::string text;
    if (!bytes || !composeFile(text, st)) return false;
    *bytes = HeaderSize() + text.size();
    return true;
  });
}

std::size_t CQuarnexParser::HeaderSize() { return IniHeader::Size(); }

void CQuarnexParser::SetFreeSpaceQuery(FreeSpaceQuery query) { freeSpaceQuery() = std::move(query); }

bool CQuarnexParser::SaveIniFile(int* status, const char* path) {
  return Guarded(status, [&](int& st) {
    ULONGLONG needed = 0;
    if (!NeededBytes(&needed, &st)) return false;
    const std::string_view folder = IniFileSystem::FolderPart(pathOrLastRead(path, State().filePath));
    ULONGLONG available = 0;
    if (!queryFreeSpace(folder, available)) {
      st = IniFileSystem::FolderExists(folder) ? IniStatus::NoMemory : IniStatus::FolderMissing;
      return false;
    }
    if (available < needed) {
      noteFileFailure(IniFileSystem::NativePath(pathOrLastRead(path, State().filePath)).string(), ENOSPC);
      return Fail(st, IniStatus::NoMemory);
    }
    return WriteIniFile(&st, path);
  });
}

bool CQuarnexParser::WriteIniFile(int* status, const char* path) {
  return Guarded(status, [&](int& st) {
    const std::string target(pathOrLastRead(path, State().filePath));
    if (!IniFileSystem::FolderExists(IniFileSystem::FolderPart(target)))
      return Fail(st, IniStatus::FolderMissing);
    const std::string_view fileName = IniFileSystem::FileNamePart(target);
    if (fileName.empty()) return Fail(st, IniStatus::NoFileName);
    if (IniFileSystem::BaseName(fileName).size() > IniLimits::BaseNameLength) st = IniStatus::FileNameTooLong;
    if (State().lines.IsEmpty()) return Fail(st, IniStatus::ListFailure);
    std::string text;
    if (!composeFile(text, st)) return false;
    switch (IniFileSystem::WriteWholeFile(target, text)) {
      case IniFileSystem::WriteResult::CannotOpen:
        st = IniStatus::CannotOpenStream;
        return false;
      case IniFileSystem::WriteResult::WriteFailed:
        st = IniStatus::CloseFailed;
        return false;
      case IniFileSystem::WriteResult::Ok:
        break;
    }
    return true;
  });
}
