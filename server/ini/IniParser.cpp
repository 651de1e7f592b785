#include "server/ini/IniParser.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "server/ini/IniFileSystem.h"
#include "server/ini/IniLimits.h"
#include "server/ini/IniLineReader.h"
#include "server/ini/IniText.h"

namespace {
bool validSectionName(std::string_view name) {
  return name.find_first_of("]=\r\n") == std::string_view::npos;
}

// A key the reader would give back as the same key of a key line.
bool validKey(std::string_view key) {
  const std::string_view trimmed = IniText::TrimBlanks(key);
  return !trimmed.empty() && !trimmed.starts_with(';') && key.size() < IniLimits::KeyBuffer &&
         key.find_first_of("=\r\n") == std::string_view::npos;
}

bool validValue(std::string_view value) { return value.find_first_of("\r\n") == std::string_view::npos; }
}  // namespace

CIniParser::CIniParser() {
  IniParserState& state = State();
  if (state.parserCount++ == 0) state.Reset();
}

CIniParser::~CIniParser() {
  IniParserState& state = State();
  if (--state.parserCount == 0) state.Reset();
}

bool CIniParser::ReadIniFile(const char* path, int* status) {
  return Guarded(status, [&](int& st) {
    const std::string pathText(IniText::View(path));  // a copy: clearing the state may free the caller's text
    if (pathText.empty()) return Fail(st, IniStatus::NoFileName);
    std::vector<std::uint8_t> bytes;
    const auto result = IniFileSystem::ReadWholeFile(pathText, bytes);
    if (result == IniFileSystem::ReadResult::CannotOpen) return Fail(st, IniStatus::CannotOpenFile);
    if (!readText(pathText, bytes, st)) return false;
    if (result == IniFileSystem::ReadResult::ReadFailed) return Fail(st, IniStatus::CloseFailed);
    return true;
  });
}

bool CIniParser::ReadIniText(const char* path, std::span<const std::uint8_t> bytes, int* status) {
  return Guarded(status, [&](int& st) {
    const std::string pathText(IniText::View(path));
    if (pathText.empty()) return Fail(st, IniStatus::NoFileName);
    return readText(pathText, bytes, st);
  });
}

bool CIniParser::readText(const std::string& path, std::span<const std::uint8_t> bytes, int& status) {
  IniParserState& state = State();
  // One INI file at a time: what was in memory gives way to the file read.
  state.Clear();
  state.filePath = path;
  CIniSection* current = nullptr;
  IniLineReader reader(bytes, IniLimits::LineBuffer - 1);
  std::string piece;
  while (reader.Next(piece)) {
    if (!addPiece(std::move(piece), current, status)) return false;
  }
  return true;
}

bool CIniParser::addPiece(std::string piece, CIniSection*& current, int& status) {
  std::string_view body(piece);
  if (body.ends_with('\n')) body.remove_suffix(1);
  const std::string_view text = IniText::TrimBlanks(body);
  if (text.empty() || text.starts_with(';')) return addRawLine(std::move(piece), status);

  if (const auto equals = text.find('='); equals != std::string_view::npos) {
    const std::string_view key = text.substr(0, equals);
    std::string_view value = text.substr(equals + 1);
    if (value.size() >= IniLimits::KeyBuffer) value = value.substr(0, IniLimits::ValueKept);
    // Lines no section can hold, or whose key no lookup could find, stay as they are.
    if (!current || key.empty() || key.size() >= IniLimits::KeyBuffer)
      return addRawLine(std::move(piece), status);
    return addKey(*current, key, value, KeyPlace::EndOfFile, status);
  }

  if (text.find('[') != std::string_view::npos && text.find(']') != std::string_view::npos) {
    const std::string_view afterFirst = text.substr(1);
    return addSection(afterFirst.substr(0, afterFirst.find(']')), current, status);
  }

  if (!CommentOutLine(piece, IniLimits::LineBuffer)) return Fail(status, IniStatus::NoMemory);
  return addRawLine(std::move(piece), status);
}

bool CIniParser::addRawLine(std::string text, int& status) {
  std::unique_ptr<CIniLine> line(CIniLine::NewRaw(std::move(text)));
  if (!line) return Fail(status, IniStatus::NoMemory);
  if (!State().lines.Append(line.get())) return Fail(status, IniStatus::ListFailure);
  line.release();
  return true;
}

bool CIniParser::addSection(std::string_view name, CIniSection*& added, int& status) {
  IniParserState& state = State();
  auto section = std::make_unique<CIniSection>(std::string(name));
  std::unique_ptr<CIniLine> line(CIniLine::NewSection(section.get()));
  if (!line) return Fail(status, IniStatus::NoMemory);
  CIniSection* previous = nullptr;
  state.sections.Last(&previous);
  if (!state.sections.Append(section.get())) return Fail(status, IniStatus::ListFailure);
  if (!state.lines.Append(line.get())) {
    state.sections.MoveTo(section.get());
    state.sections.RemoveCurrent();
    status = IniStatus::ListFailure;
    return false;
  }
  if (previous) previous->SetNewKeysBefore(state.lines.LastPosition());
  line.release();
  added = section.release();
  return true;
}

bool CIniParser::addKey(CIniSection& section, std::string_view key, std::string_view value, KeyPlace place,
                        int& status) {
  auto record = std::make_unique<CIniKey>(CIniKey{std::string(key), std::string(value)});
  std::unique_ptr<CIniLine> line(CIniLine::NewKey(record.get()));
  if (!line) return Fail(status, IniStatus::NoMemory);
  if (!section.AppendKey(record.get())) return Fail(status, IniStatus::ListFailure);
  CIniKey* const appended = record.release();
  const bool linked = place == KeyPlace::EndOfFile ? State().lines.Append(line.get())
                                                   : insertAfterSection(section, line.get());
  if (!linked) {
    section.DeleteKey(appended);
    status = IniStatus::ListFailure;
    return false;
  }
  line.release();
  return true;
}

bool CIniParser::insertAfterSection(const CIniSection& section, CIniLine* line) {
  CLinkedList<CIniLine>& lines = State().lines;
  return lines.MoveTo(section.NewKeysBefore()) ? lines.InsertBeforeCurrent(line) : lines.Append(line);
}

bool CIniParser::FindSection(std::string_view name, CIniSection** section, int& status) {
  *section = nullptr;
  CLinkedList<CIniSection>& sections = State().sections;
  if (!sections.IsValid()) return Fail(status, IniStatus::ListFailure);
  CIniSection* walked = nullptr;
  for (bool more = sections.First(&walked); more; more = sections.Next(&walked)) {
    if (walked->HasName(name)) {
      *section = walked;
      return true;
    }
  }
  status = IniStatus::SectionMissing;
  return true;
}

bool CIniParser::GetString(const char* section, const char* key, char* buffer, std::size_t size, int* status,
                           const char* defaultValue) {
  return Guarded(status, [&](int& st) {
    if (!buffer && size > 0) return Fail(st, IniStatus::NoMemory);
    if (size > 0) std::fill(buffer, buffer + size, '\0');
    CIniSection* found = nullptr;
    if (!FindSection(IniText::View(section), &found, st)) return false;
    if (found) {
      if (const CIniKey* record = found->FindForRead(IniText::TrimBlanks(IniText::View(key)))) {
        const std::string_view stored(record->value);
        const std::string_view copied = stored.substr(0, size > 0 ? size - 1 : 0);
        const std::string_view value = IniText::Unquote(IniText::TrimBlanks(copied));
        IniText::CopyToBuffer(value, buffer, size);
        if (value.empty()) st = IniStatus::ValueEmpty;
        return true;
      }
      st = IniStatus::KeyMissing;
    }
    IniText::CopyToBuffer(IniText::View(defaultValue), buffer, size);
    return true;
  });
}

bool CIniParser::SetString(const char* section, const char* key, const char* value, int* status) {
  return Guarded(status, [&](int& st) {
    const std::string_view sectionName = IniText::View(section);
    const std::string_view keyText = IniText::View(key);
    const std::string_view valueText = IniText::View(value);
    // Text the file could not carry back as the same section, key and value.
    if (!validSectionName(sectionName) || !validKey(keyText) || !validValue(valueText))
      return Fail(st, IniStatus::NotAcceptable);
    CIniSection* found = nullptr;
    if (!FindSection(sectionName, &found, st)) return false;
    if (!found) {
      st = IniStatus::Done;
      CIniSection* added = nullptr;
      return addSection(sectionName, added, st) &&
             addKey(*added, keyText, valueText, KeyPlace::EndOfFile, st);
    }
    if (CIniKey* record = found->FindExact(keyText)) {
      record->key = keyText;  // the same key but for letter case
      record->value = valueText;
      return true;
    }
    return addKey(*found, keyText, valueText, KeyPlace::EndOfSection, st);
  });
}

bool CIniParser::RemoveKey(const char* section, const char* key, int* status) {
  return Guarded(status, [&](int& st) {
    CIniSection* found = nullptr;
    if (!FindSection(IniText::View(section), &found, st)) return false;
    if (!found) return true;
    CIniKey* record = found->FindExact(IniText::View(key));
    if (!record) {
      st = IniStatus::KeyMissing;
      return true;
    }
    CLinkedList<CIniLine>& lines = State().lines;
    CIniLine* walked = nullptr;
    for (bool more = lines.First(&walked); more; more = lines.Next(&walked)) {
      if (walked->GetKey() == record) {
        lines.RemoveCurrent();
        delete walked;
        break;
      }
    }
    if (!found->DeleteKey(record)) return Fail(st, IniStatus::ListFailure);
    return true;
  });
}
